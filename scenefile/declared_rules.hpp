#pragma once
// The rules a type declares in its `describe` that need the scene built and
// its references resolved: lists long enough for the positions the
// component reads, numbers above 0 where 0 or less freezes what it times,
// referenced objects and the component's own object carrying the
// components it looks up there. Each finding is a warning: the content
// loads, and the use that needs the missing thing fails when it comes.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/registry.hpp"
#include "scenefile/diagnostics.hpp"
#include "scenefile/json_path.hpp"
#include "scenefile/json_view.hpp"

namespace scenefile::detail {

// A component as placed, remembered while the scene is built.
struct PlacedComponent {
    host::Component* component;
    const host::TypeInfo* type;
    JsonView json;          // its entry in the scene or prefab file
    KeptPaths::Id pointer;  // where that entry is
    std::int32_t site;      // the prefab instance that placed it, as the loader numbers them
};

// A diagnostic about a placed component: its file, pointer, object and
// prefab instance chain, made only when there is something to say.
using PlacedSite = std::function<Diagnostic(const PlacedComponent&)>;

// Whether `type` declares any of these rules.
bool declares_rules(const host::TypeInfo& type);

void check_declared_rules(const std::vector<PlacedComponent>& placed, const PlacedSite& site_of,
                          const host::TypeRegistry& registry, Diagnostics& diags);

}  // namespace scenefile::detail
