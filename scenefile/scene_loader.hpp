#pragma once
// Turns a scene document into objects and components of a host scene.
//
// Every object and component is built first (the scene is not live, so no
// hook runs), then references are resolved, so a reference may point to an
// object that comes later in the file. The caller makes the scene live.

#include <cstddef>
#include <string>
#include <vector>

#include "host/registry.hpp"
#include "host/scene.hpp"
#include "scenefile/assets.hpp"
#include "scenefile/diagnostics.hpp"
#include "scenefile/json_text.hpp"

namespace scenefile {

// What a scene may refer to besides its own objects.
struct SceneContext {
    const host::TypeRegistry& registry;
    const Assets& assets;
    std::vector<std::string> target_names;
};

struct SceneCounts {
    std::size_t objects = 0;
    std::size_t components = 0;
};

// Objects nest at most this deep (a file's JSON limit allows about half).
inline constexpr int kMaxObjectDepth = 256;

// Fills `scene`, which must not be live yet. Reports every problem against
// `file`; returns true when there was none.
bool instantiate_scene(const Json& doc, const std::string& file, const SceneContext& context,
                       host::Scene& scene, Diagnostics& diags, SceneCounts* counts = nullptr);

}  // namespace scenefile
