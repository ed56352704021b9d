#pragma once
// What the build's scenes, taken together, do with its targets: whether
// any scene tracks them (a component whose type declares
// `tracks_targets`, the AR camera's tracking behaviour) and which targets
// a component names (through a field declared with `names_build_target`).
// Declared targets that nothing tracks, or that no component names, can
// never be found: each is a warning on build.json.

#include <set>
#include <string>

#include "host/registry.hpp"
#include "host/scene.hpp"
#include "scenefile/build_file.hpp"
#include "scenefile/diagnostics.hpp"

namespace scenefile {

class BuildUsage {
public:
    // Notes what one built scene tracks and names.
    void collect(const host::Scene& scene, const host::TypeRegistry& registry);
    void report(const BuildSpec& build, Diagnostics& diags) const;

private:
    bool tracking_ = false;
    std::set<std::string, std::less<>> named_;
};

}  // namespace scenefile
