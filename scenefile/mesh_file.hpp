#pragma once
// Mesh files: glTF 2.0, as .gltf or .glb.

#include <cstddef>
#include <filesystem>
#include <string>

#include "host/assets.hpp"
#include "scenefile/content_root.hpp"
#include "scenefile/diagnostics.hpp"
#include "scenefile/load_budget.hpp"

namespace scenefile {

// JSON values in one glTF document: far past any real model's nodes and
// accessors, and a bound on what parsing it may take.
inline constexpr std::size_t kMaxGltfValues = 1'000'000;

// The first primitive of the first mesh of a .gltf or .glb file, or null
// after adding diagnostics for `file`. Buffers and images it names must lie
// inside the content folder.
host::MeshPtr read_gltf(const std::filesystem::path& path, const std::string& name,
                        const std::string& file, const ContentRoot& root, LoadBudget& budget,
                        Diagnostics& diags);

}  // namespace scenefile
