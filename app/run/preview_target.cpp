#include "app/run/preview_target.hpp"

#include <vector>

#include "scenefile/suggest.hpp"

namespace app {

namespace {

using scenefile::Json;

// The array under `key`, or an empty one.
const Json& list_of(const Json& object, const char* key) {
    static const Json none = Json::array();
    const auto it = object.find(key);
    return it != object.end() && it->is_array() ? *it : none;
}

// Whether `component` is an ImageTarget of `name`.
bool is_image_target(const Json& component, std::string_view name) {
    const auto type = component.find("type");
    if (type == component.end() || *type != "ImageTarget") return false;
    const auto fields = component.find("fields");
    if (fields == component.end() || !fields->is_object()) return false;
    const auto target = fields->find("targetName");
    return target != fields->end() && target->is_string() && *target == name;
}

bool is_of_type(const Json& component, std::string_view type) {
    const auto it = component.find("type");
    return it != component.end() && *it == type;
}

// Whether `object`, a prefab it instantiates, or anything below carries a
// component that `wanted` accepts. Prefabs nest at most kMaxPrefabDepth deep.
template <class Wanted>
bool holds(const Json& object, const Wanted& wanted, const scenefile::PrefabLibrary& prefabs,
           std::size_t depth) {
    if (!object.is_object() || depth > scenefile::kMaxPrefabDepth) return false;
    if (const auto prefab = object.find("prefab"); prefab != object.end() && prefab->is_string()) {
        const scenefile::PrefabFile* file = prefabs.find(prefab->get<std::string>()).prefab;
        if (file == nullptr || !file->doc) return false;
        for (const Json& root : list_of(*file->doc, "objects"))
            if (holds(root, wanted, prefabs, depth + 1)) return true;
        return false;
    }
    for (const Json& component : list_of(object, "components"))
        if (component.is_object() && wanted(component)) return true;
    for (const Json& child : list_of(object, "children"))
        if (holds(child, wanted, prefabs, depth)) return true;
    return false;
}

template <class Wanted>
bool scene_holds(const scenefile::Content& content, std::size_t scene, const Wanted& wanted) {
    const auto& doc = content.scenes[scene].doc;
    if (!doc || !doc->is_object()) return false;
    for (const Json& object : list_of(*doc, "objects"))
        if (holds(object, wanted, content.prefabs, 0)) return true;
    return false;
}

}  // namespace

std::optional<PreviewTarget> find_preview_target(const scenefile::Content& content,
                                                 std::string_view name, std::string& problem) {
    const auto& targets = content.build.targets;
    if (targets.empty()) {
        problem = "build.json declares no targets: a preview shows a target's content";
        return std::nullopt;
    }
    PreviewTarget found;
    std::vector<std::string_view> names;
    for (const scenefile::TargetSpec& t : targets) {
        names.push_back(t.name);
        if (t.name == name) found.spec = &t;
    }
    if (found.spec == nullptr) {
        std::string listed;
        for (const std::string_view n : names)
            listed += (listed.empty() ? "" : ", ") + std::string(n);
        problem = "expected a target of build.json (" + listed + "), found \"" + std::string(name) +
                  "\"" + scenefile::did_you_mean(name, names);
        return std::nullopt;
    }
    const auto image_target = [name](const Json& c) { return is_image_target(c, name); };
    for (std::size_t i = 0; i < content.scenes.size(); ++i)
        if (scene_holds(content, i, image_target)) {
            found.scene = static_cast<int>(i);
            return found;
        }
    problem = "no scene of the build has an ImageTarget with targetName \"" + std::string(name) +
              "\", so nothing would show its content";
    return std::nullopt;
}

bool scene_tracks(const scenefile::Content& content, int scene) {
    return scene_holds(content, static_cast<std::size_t>(scene),
                       [](const Json& c) { return is_of_type(c, "TrackingBehaviour"); });
}

}  // namespace app
