#pragma once
// Texture files: PNG pictures.

#include <cstddef>
#include <filesystem>
#include <string>

#include "host/assets.hpp"
#include "scenefile/load_budget.hpp"

namespace scenefile {

// A PNG as RGBA8. Refuses images over kMaxTextureSide on a side or over
// kMaxTexturePixels in all, before decoding them.
inline constexpr int kMaxTextureSide = 8192;
inline constexpr std::size_t kMaxTexturePixels = 16u * 1024u * 1024u;
struct TextureRead {
    host::TexturePtr texture;
    std::string refusal;
};
TextureRead read_png(const std::filesystem::path& path, const std::string& name,
                     LoadBudget& budget);

}  // namespace scenefile
