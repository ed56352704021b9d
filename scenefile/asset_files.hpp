#pragma once
// Readers for the individual asset files.

#include <optional>
#include <string>
#include <vector>

#include "host/assets.hpp"
#include "scenefile/content_root.hpp"
#include "scenefile/diagnostics.hpp"
#include "scenefile/json_text.hpp"

namespace scenefile {

// A PNG as RGBA8. Refuses images over kMaxTextureSide on a side.
inline constexpr int kMaxTextureSide = 8192;
struct TextureRead {
    host::TexturePtr texture;
    std::string refusal;
};
TextureRead read_png(const std::filesystem::path& path, const std::string& name);

// The first primitive of the first mesh of a .gltf or .glb file. Buffers it
// names must lie inside the content folder.
struct MeshRead {
    host::MeshPtr mesh;
    std::string refusal;
};
MeshRead read_gltf(const std::filesystem::path& path, const std::string& name,
                   const ContentRoot& root);

// "builtin:quad" and "builtin:cube".
std::vector<host::MeshPtr> builtin_meshes();

// A material file's JSON; texture names are looked up in `textures`.
host::MaterialPtr read_material(const Json& j, const std::string& name, const std::string& file,
                                const host::AssetTable& textures,
                                const std::vector<std::string>& texture_names, Diagnostics& diags);

}  // namespace scenefile
