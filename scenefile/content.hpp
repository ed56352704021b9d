#pragma once
// A content folder as a whole: the build, its shared assets and its scene
// files, read once; then checked, or installed into a runtime whose scenes
// are instantiated from it on each load.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/registry.hpp"
#include "host/runtime.hpp"
#include "scenefile/assets.hpp"
#include "scenefile/build_file.hpp"
#include "scenefile/content_root.hpp"
#include "scenefile/diagnostics.hpp"
#include "scenefile/json_text.hpp"
#include "scenefile/prefabs.hpp"
#include "scenefile/scene_loader.hpp"

namespace scenefile {

struct SceneSource {
    std::string file;                 // relative to the content folder
    std::string name;                 // file stem
    std::string text;                 // what was read, for line and column in diagnostics
    std::optional<JsonDocument> doc;  // empty when the file could not be read
};

struct Content {
    explicit Content(const std::filesystem::path& folder) : root(folder) {}

    ContentRoot root;
    BuildSpec build;
    Assets assets;
    std::vector<SceneSource> scenes;  // by build index
    PrefabLibrary prefabs;            // every prefab the scenes name

    std::vector<std::string> target_names() const;
    SceneContext scene_context(const host::TypeRegistry& registry) const;
};

// Reads build.json, every asset and every scene file of the build (scenes
// are parsed, not yet checked against the registry). Returns nothing when
// the build itself is unusable; every problem found is in `diags`.
std::unique_ptr<Content> read_content(const std::filesystem::path& folder, Diagnostics& diags);

struct CheckCounts {
    std::size_t scenes = 0;
    std::size_t objects = 0;
    std::size_t components = 0;
    std::size_t materials = 0;
};

// Instantiates every scene, without running anything, to find every problem.
CheckCounts check_content(const Content& content, const host::TypeRegistry& registry,
                          Diagnostics& diags);

// Every diagnostic in the compilers' form, with line and column from the
// content's scene, prefab and build files (read again from `folder` when
// there is no content, so a broken build.json still gets positions).
std::string format_content_report(const Content* content, const std::filesystem::path& folder,
                                  const Diagnostics& diags);

// Package id, store base, time scale, shared assets and the scene build.
// `content` and `registry` must outlive the runtime. A scene that fails to
// instantiate refuses its load (the runtime logs it). With `screen_aspect`
// (a run that draws: its picture's width / height) every camera of a scene
// takes that aspect as the scene loads, before any hook runs, as a phone's
// cameras follow its screen; without it the authored `aspect` stands.
void install_content(const Content& content, const host::TypeRegistry& registry,
                     host::Runtime& runtime, std::optional<float> screen_aspect = std::nullopt);

}  // namespace scenefile
