/*
 * Gathers facts scene by scene in collect, then turns them into warnings in report. collect has to
 * see each scene of the build before report runs, or targets used only in the scene left out would
 * look unused. What counts as tracking or naming comes from the registry's type declarations.
 */
#include "scenefile/build_usage.hpp"

#include <vector>

namespace scenefile {

void BuildUsage::collect(const host::Scene& scene, const host::TypeRegistry& registry) {
    std::vector<host::Component*> components;
    scene.find_components(components, true);
    for (host::Component* c : components) {
        const host::TypeInfo* type = registry.find_of(*c);
        if (type == nullptr) continue;
        if (type->placement.tracks_targets) tracking_ = true;
        const std::string& field_name = type->placement.names_build_target;
        if (field_name.empty()) continue;
        // The cast is unchecked, so a field declared through names_build_target must be a
        // std::string. A field name that the type does not have is passed over.
        if (const host::FieldInfo* field = type->field(field_name))
            named_.insert(*static_cast<const std::string*>(field->address(*c)));
    }
}

void BuildUsage::report(const BuildSpec& build, Diagnostics& diags) const {
    if (build.targets.empty()) return;
    const auto warn = [&](std::string pointer, std::string message) {
        Diagnostic d;
        d.file = kBuildFile;
        d.pointer = std::move(pointer);
        d.message = std::move(message);
        d.severity = Severity::Warning;
        diags.add(std::move(d));
    };
    if (!tracking_)
        warn("/targets",
             "expected a TrackingBehaviour (on the AR camera) in one of the build's scenes, "
             "found none: no target is ever tracked, so none is ever found");
    // The index goes into the pointer as the position in build.json. read_targets leaves out
    // malformed entries, so the two agree only when none was dropped; check_content calls this
    // only when there are no errors.
    for (std::size_t i = 0; i < build.targets.size(); ++i) {
        const std::string& name = build.targets[i].name;
        if (named_.contains(name)) continue;
        warn(child_pointer(child_pointer("/targets", i), "name"),
             "expected an ImageTarget naming the target \"" + name +
                 "\" in one of the build's scenes, found none: finding it shows nothing");
    }
}

}  // namespace scenefile
