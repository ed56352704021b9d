#pragma once
// build.json: package id, scenes by build index, asset folders, targets,
// the screens the UI is checked on.

#include <optional>
#include <string>
#include <vector>

#include "scenefile/content_root.hpp"
#include "scenefile/diagnostics.hpp"
#include "scenefile/screen_sizes.hpp"

namespace scenefile {

inline constexpr const char* kBuildFile = "build.json";

struct TargetSpec {
    std::string name;
    std::string image;   // relative to the content folder
    float width = 0.0f;  // metres
};

// The largest time scale a build may start with.
inline constexpr float kMaxBuildTimeScale = 100.0f;

struct BuildSpec {
    std::string package_id;
    std::string store_base;
    float time_scale = 1.0f;
    std::string materials_dir = "materials";
    std::string textures_dir = "textures";
    std::string meshes_dir = "meshes";
    std::string sounds_dir = "sounds";
    std::vector<std::string> scenes;  // by build index, relative paths
    std::vector<TargetSpec> targets;
    std::vector<ScreenSpec> screens = default_screens();  // for the layout check
};

// Reads `build.json` in the folder. Returns nothing when the build cannot be
// used at all (missing, not JSON, no scenes); smaller problems are reported
// and the rest is still returned.
std::optional<BuildSpec> read_build(const ContentRoot& root, Diagnostics& diags);

}  // namespace scenefile
