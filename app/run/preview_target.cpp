/*
 * Answers two questions about a build by walking its scenes' raw JSON: which scene shows a named
 * target, and whether a scene places a TrackingBehaviour. Both go through scene_holds(), which
 * feeds a scene's top-level objects to the recursive holds(), and they differ just in the
 * predicate they pass. Nothing is instantiated, so the answers describe what the files author, not
 * what a running scene holds. The results point into the Content passed in, which must therefore
 * outlive them.
 */
#include "app/run/preview_target.hpp"

#include <vector>

#include "scenefile/suggest.hpp"

namespace app {

namespace {

using scenefile::JsonView;

// Whether `component` is an ImageTarget of `name`.
bool is_image_target(JsonView component, std::string_view name) {
    const JsonView type = component.find("type");
    if (!type.is_string() || type.string() != "ImageTarget") return false;
    const JsonView target = component.find("fields").find("targetName");
    return target.is_string() && target.string() == name;
}

bool is_of_type(JsonView component, std::string_view type) {
    const JsonView it = component.find("type");
    return it.is_string() && it.string() == type;
}

// Whether `object`, a prefab it instantiates, or anything below carries a
// component that `wanted` accepts. Prefabs nest at most kMaxPrefabDepth deep.
// A key that is not an array has no elements, so it holds nothing.
template <class Wanted>
bool holds(JsonView object, const Wanted& wanted, const scenefile::PrefabLibrary& prefabs,
           std::size_t depth) {
    // The depth counts prefab nesting, not the object tree: entering a prefab's objects adds one,
    // while children keep their parent's depth. A prefab that leads back to itself thus ends in
    // false instead of recursing without end.
    if (!object.is_object() || depth > scenefile::kMaxPrefabDepth) return false;
    // An object with a prefab reference is judged by the prefab's objects alone; components or
    // children written beside the reference are not looked at. A prefab that is unknown or has no
    // document counts as holding nothing.
    if (const JsonView prefab = object.find("prefab"); prefab.is_string()) {
        const scenefile::PrefabFile* file = prefabs.find(prefab.string()).prefab;
        if (file == nullptr || !file->doc) return false;
        for (const JsonView root : file->doc->root().find("objects").elements())
            if (holds(root, wanted, prefabs, depth + 1)) return true;
        return false;
    }
    for (const JsonView component : object.find("components").elements())
        if (component.is_object() && wanted(component)) return true;
    for (const JsonView child : object.find("children").elements())
        if (holds(child, wanted, prefabs, depth)) return true;
    return false;
}

template <class Wanted>
bool scene_holds(const scenefile::Content& content, std::size_t scene, const Wanted& wanted) {
    // The index is not checked here, so callers must pass one below content.scenes.size(). A scene
    // without a document holds nothing.
    const auto& doc = content.scenes[scene].doc;
    if (!doc || !doc->root().is_object()) return false;
    for (const JsonView object : doc->root().find("objects").elements())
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
    // Views into the build's own target names, kept for the list and the suggestion in the message
    // below.
    std::vector<std::string_view> names;
    for (const scenefile::TargetSpec& t : targets) {
        names.push_back(t.name);
        // The loop runs on after a match because it also gathers the names; should two targets
        // share a name, the later one's spec is kept.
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
    const auto image_target = [name](JsonView c) { return is_image_target(c, name); };
    // Scenes are tried in build order and the first match returns: with the target in scenes 1 and
    // 3, the preview gets 1.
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
    // A negative scene would turn into a huge index in this cast, so the caller must hand over a
    // valid build index.
    return scene_holds(content, static_cast<std::size_t>(scene),
                       [](JsonView c) { return is_of_type(c, "TrackingBehaviour"); });
}

}  // namespace app
