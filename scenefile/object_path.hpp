#pragma once
// Finding objects and components by authored path ("Canvas/Menu/Skip",
// "Canvas/Logo#Image"). Unlike a plain lookup, a path through two siblings
// of one name is refused as ambiguous instead of picking the first.

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "host/object.hpp"
#include "host/registry.hpp"
#include "host/scene.hpp"

namespace scenefile {

struct ObjectLookup {
    host::Object* object = nullptr;
    std::string problem;  // why there is none: "no object ...", "ambiguous ..."
};

// Objects being destroyed are not found.
ObjectLookup find_object(const host::Scene& scene, std::string_view path);

// Finds many paths in a scene that does not change meanwhile (as while a
// loaded scene's references are resolved). Each object's children (when
// there are more than a few) are indexed by name on first use, so a lookup
// costs the path's length, not a scan of every sibling on the way.
class ObjectIndex {
public:
    explicit ObjectIndex(const host::Scene& scene) : scene_(scene) {}

    ObjectLookup find(std::string_view path);
    // The object at `below` ("" for `start` itself, or "/A/B") under
    // `start`, when every name on the way names one object; nothing
    // otherwise, without saying why (`find` of the whole path says it).
    host::Object* find_below(host::Object& start, std::string_view below);

    struct Named {
        host::Object* first = nullptr;
        std::size_t count = 0;
    };

private:
    // Sorted by name, one entry per name.
    using Children = std::vector<std::pair<std::string_view, Named>>;
    // The children of `parent` (nullptr: the scene's roots) named `name`.
    Named named(const host::Object* parent, std::string_view name);
    const Children& children_of(const host::Object* parent);

    const host::Scene& scene_;
    std::unordered_map<const host::Object*, Children> children_;
};

struct ComponentLookup {
    host::Component* component = nullptr;
    std::string problem;
};

// The first component of registered type `type_name` on `object`.
ComponentLookup find_component(const host::Object& object, std::string_view type_name,
                               const host::TypeRegistry& registry);

// Splits "A/B#Type" at the last '#'; false when there is no '#'.
bool split_component_path(std::string_view text, std::string_view& path, std::string_view& type);

}  // namespace scenefile
