#pragma once
// Readers for the individual asset files.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/assets.hpp"
#include "scenefile/content_root.hpp"
#include "scenefile/diagnostics.hpp"
#include "scenefile/json_text.hpp"

namespace scenefile {

// What one content may hold decoded in memory. Each file read takes its
// share; a file that would go past what is left is refused, so a few small
// files that decode huge cannot exhaust memory together.
inline constexpr std::size_t kMaxTextureBytes = 512u * 1024u * 1024u;
inline constexpr std::size_t kMaxMeshBytes = 256u * 1024u * 1024u;
// JSON values in one glTF document: far past any real model's nodes and
// accessors, and a bound on what parsing it may take.
inline constexpr std::size_t kMaxGltfValues = 1'000'000;
struct LoadBudget {
    std::size_t texture_bytes = kMaxTextureBytes;  // decoded RGBA8 left
    std::size_t mesh_bytes = kMaxMeshBytes;        // glTF files and their buffers left
};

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

// The first primitive of the first mesh of a .gltf or .glb file, or null
// after adding diagnostics for `file`. Buffers and images it names must lie
// inside the content folder.
host::MeshPtr read_gltf(const std::filesystem::path& path, const std::string& name,
                        const std::string& file, const ContentRoot& root, LoadBudget& budget,
                        Diagnostics& diags);

// "builtin:quad" and "builtin:cube"; no mesh file may take a name with this prefix.
inline constexpr std::string_view kBuiltinPrefix = "builtin:";
std::vector<host::MeshPtr> builtin_meshes();

// A material file's JSON; texture names are looked up in `textures`.
host::MaterialPtr read_material(const Json& j, const std::string& name, const std::string& file,
                                const host::AssetTable& textures,
                                const std::vector<std::string>& texture_names, Diagnostics& diags);

}  // namespace scenefile
