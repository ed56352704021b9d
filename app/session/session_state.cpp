/*
 * Checks the names a script uses before the run, and tracks errors and drags while it plays. Each
 * failed lookup in Validation records an error with a did-you-mean suggestion and returns null, so
 * checking can go on to the next command. PlayState compares the count of logged errors with the
 * count that expectations have accounted for, moves each drag one step per call, and resolves
 * scene paths for the verbs and subjects.
 */
#include "app/session/session_state.hpp"

#include <algorithm>

#include "scenefile/field_json.hpp"
#include "scenefile/suggest.hpp"

namespace app {

const host::TypeInfo* Validation::type(std::string_view name) {
    if (const host::TypeInfo* t = registry_.find(name)) return t;
    std::vector<std::string_view> names;
    for (const auto& t : registry_.types())
        names.push_back(t->name);
    fail("expected a registered component type, found \"" + std::string(name) + "\"" +
         scenefile::did_you_mean(name, names));
    return nullptr;
}

const host::FieldInfo* Validation::field(const host::TypeInfo& type, std::string_view name) {
    if (const host::FieldInfo* f = type.field(name)) return f;
    std::vector<std::string_view> fields;
    for (const auto& f : type.fields)
        fields.push_back(f.name);
    fail("expected a field of " + type.name + ", found \"" + std::string(name) + "\"" +
         scenefile::did_you_mean(name, fields));
    return nullptr;
}

void Validation::target(std::string_view name) {
    if (targets_ == nullptr) return;
    if (std::find(targets_->begin(), targets_->end(), name) != targets_->end()) return;
    std::vector<std::string_view> names(targets_->begin(), targets_->end());
    fail("expected a target of the build, found \"" + std::string(name) + "\"" +
         scenefile::did_you_mean(name, names));
}

// The allowance only grows, so a later, smaller count takes nothing back. With 2 errors logged, a
// count of 2 clears the remembered line; a count of 1 leaves it in place.
void PlayState::account_for_errors(std::uint64_t n) {
    errors_expected = std::max(errors_expected, n);
    if (errors() <= errors_expected) first_unexpected_error.clear();
}

void PlayState::error_logged(const host::LogLine& line) {
    if (first_unexpected_error.empty() && errors() > errors_expected)
        first_unexpected_error = host::stamped_line(line.frame, line.time, line.text);
}

void PlayState::step_drag(ActiveDrag& d) {
    // Counted down before the surface is checked, so a drag with 1 step remaining still delivers
    // that step and then stands at 0 for continue_drags to drop.
    --d.remaining;
    host::DragSurface* surface = d.surface.get();
    if (surface == nullptr || !surface->active_and_enabled()) {
        runtime.log().info("warning: drag " + d.path +
                           ": the drag surface is gone or inactive; the drag ends");
        d.remaining = 0;
        return;
    }
    note("drag " + d.path + " " + dump(scenefile::float_json(d.step.x)) + " " +
         dump(scenefile::float_json(d.step.y)));
    runtime.input().drag(*surface, d.step);
}

void PlayState::continue_drags() {
    for (ActiveDrag& d : drags)
        step_drag(d);
    // Finished drags are erased after the loop, because erasing inside it would invalidate its
    // iterators.
    std::erase_if(drags, [](const ActiveDrag& d) { return d.remaining <= 0; });
}

scenefile::ObjectLookup PlayState::object(std::string_view path) const {
    const host::Scene* scene = runtime.scenes().active();
    if (scene == nullptr) return {nullptr, "no scene is loaded"};
    return scenefile::find_object(*scene, path);
}

scenefile::ComponentLookup PlayState::component(const ComponentPath& target) const {
    const scenefile::ObjectLookup found = object(target.path);
    if (found.object == nullptr) return {nullptr, found.problem};
    return scenefile::find_component(*found.object, target.type, registry);
}

}  // namespace app
