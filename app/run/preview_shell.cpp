/*
 * Moves a scene past its menu and splash by matching components to two registered types and
 * working them through operations and fields looked up by name. A type, operation or field the
 * registry lacks makes its step do nothing.
 */
#include "app/run/preview_shell.hpp"

#include <vector>

#include "host/object.hpp"
#include "host/runtime.hpp"

namespace app {

namespace {

// Compares the exact dynamic type, so a subclass does not match. A null type matches nothing, so
// the caller dereferences its lookups only after a match.
bool is_type(const host::Component& c, const host::TypeInfo* type) {
    return type != nullptr && type->type == std::type_index(typeid(c));
}

void skip_menu(host::Component& controller, const host::TypeInfo& type, host::Runtime& runtime) {
    const host::OperationInfo* skip = type.operation("Skiip");
    if (skip == nullptr) return;
    runtime.guard(controller, "MainUIManager.Skiip", [&] { skip->call(controller); });
}

void end_splash(host::Component& splash, const host::TypeInfo& type) {
    const host::FieldInfo* on_panel = type.field("logo_panel");
    const host::FieldInfo* panel = type.field("PanelLogo");
    if (on_panel == nullptr || panel == nullptr) return;
    // The casts rely on these fields being registered as a bool and an ObjectRef.
    if (!*static_cast<const bool*>(on_panel->address(splash))) return;
    const host::ObjectRef& logo = *static_cast<const host::ObjectRef*>(panel->address(splash));
    if (host::Object* o = logo.get()) o->set_active(false);
}

}  // namespace

void skip_onboarding(host::Scene& scene, const host::TypeRegistry& registry) {
    const host::TypeInfo* menu = registry.find("MainUIManager");
    const host::TypeInfo* splash = registry.find("ImageSicle");
    std::vector<host::Component*> components;
    scene.find_components(components, true);
    host::Runtime& runtime = host::Runtime::of(scene);
    for (host::Component* c : components) {
        // Checked at each component's turn, since an earlier step can deactivate an object further
        // down the list.
        if (!c->object().active_in_hierarchy()) continue;
        if (is_type(*c, menu)) skip_menu(*c, *menu, runtime);
        if (is_type(*c, splash)) end_splash(*c, *splash);
    }
}

}  // namespace app
