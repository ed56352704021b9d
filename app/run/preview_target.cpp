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

bool has_image_target(const Json& component, std::string_view name) {
    if (!component.is_object()) return false;
    const auto type = component.find("type");
    if (type == component.end() || *type != "ImageTarget") return false;
    const auto fields = component.find("fields");
    if (fields == component.end() || !fields->is_object()) return false;
    const auto target = fields->find("targetName");
    return target != fields->end() && target->is_string() && *target == name;
}

// Whether `object`, a prefab it instantiates, or anything below holds an
// ImageTarget of `name`. Prefabs nest at most kMaxPrefabDepth deep.
bool holds_target(const Json& object, std::string_view name,
                  const scenefile::PrefabLibrary& prefabs, std::size_t depth) {
    if (!object.is_object() || depth > scenefile::kMaxPrefabDepth) return false;
    if (const auto prefab = object.find("prefab"); prefab != object.end() && prefab->is_string()) {
        const scenefile::PrefabFile* file = prefabs.find(prefab->get<std::string>()).prefab;
        if (file == nullptr || !file->doc) return false;
        for (const Json& root : list_of(*file->doc, "objects"))
            if (holds_target(root, name, prefabs, depth + 1)) return true;
        return false;
    }
    for (const Json& component : list_of(object, "components"))
        if (has_image_target(component, name)) return true;
    for (const Json& child : list_of(object, "children"))
        if (holds_target(child, name, prefabs, depth)) return true;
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
    for (std::size_t i = 0; i < content.scenes.size(); ++i) {
        const auto& doc = content.scenes[i].doc;
        if (!doc || !doc->is_object()) continue;
        for (const Json& object : list_of(*doc, "objects"))
            if (holds_target(object, name, content.prefabs, 0)) {
                found.scene = static_cast<int>(i);
                return found;
            }
    }
    problem = "no scene of the build has an ImageTarget with targetName \"" + std::string(name) +
              "\", so nothing would show its content";
    return std::nullopt;
}

}  // namespace app
