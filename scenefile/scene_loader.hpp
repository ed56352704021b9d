#pragma once
// Turns a scene document into objects and components of a host scene.
//
// Every object and component is built first (the scene is not live, so no
// hook runs), then references are resolved, so a reference may point to an
// object that comes later in the file. The caller makes the scene live.

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/registry.hpp"
#include "host/scene.hpp"
#include "scenefile/assets.hpp"
#include "scenefile/diagnostics.hpp"
#include "scenefile/json_text.hpp"
#include "scenefile/prefabs.hpp"

namespace scenefile {

// What a scene may refer to besides its own objects.
struct SceneContext {
    const host::TypeRegistry& registry;
    const Assets& assets;
    std::vector<std::string> target_names;
    const PrefabLibrary* prefabs = nullptr;  // none: every instance is refused
};

// Where an object was authored: its file and JSON pointer there.
struct ObjectSite {
    std::string file;
    std::string pointer;
};

struct SceneCounts {
    // Asked by the caller: fill `sites` (for checks that report on objects).
    bool record_sites = false;
    std::unordered_map<const host::Object*, ObjectSite> sites;
    std::size_t objects = 0;
    std::size_t components = 0;
    // The first component placed whose type opens store links, if any.
    std::optional<Diagnostic> store_link_opener;
};

// Objects nest at most this deep (a file's JSON limit allows about half).
inline constexpr int kMaxObjectDepth = 256;
// Objects in one scene, prefab instances included: prefabs that each hold
// several instances of the next would otherwise multiply without bound.
inline constexpr std::size_t kMaxSceneObjects = 1u << 18;

// Fills `scene`, which must not be live yet. Reports every problem against
// `file` (or the prefab file it lies in); returns true when there was no
// error (warnings do not count).
//
// A prefab instance's root takes the instance's "name" and "active" when
// given, and each of the instance's transform keys (position, rotation or
// euler, scale) replaces the root's. Inside a prefab, an object path
// starting with "./" is relative to the instance's root ("." is the root
// itself); any other path starts at the scene root.
bool instantiate_scene(const JsonDocument& doc, const std::string& file,
                       const SceneContext& context, host::Scene& scene, Diagnostics& diags,
                       SceneCounts* counts = nullptr);

}  // namespace scenefile
