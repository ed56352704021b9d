#pragma once
// A node of a scene: name, own active flag, transform, children, components.
// It is active in the hierarchy only when it and all its ancestors are
// active (and its scene is live). Activation changes run hooks depth-first
// in child order; when a hook re-activates or deactivates something that an
// outer change is still walking, the newest request takes over and the outer
// walk stops there, so the last request always decides the final state.

#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "host/component.hpp"
#include "host/detail/block_storage.hpp"
#include "host/detail/update_hook.hpp"
#include "host/fwd.hpp"
#include "host/handle.hpp"
#include "host/transform.hpp"

namespace host {

// "ns::Foo" -> "Foo".
std::string demangled_class_name(const std::type_info& type);

// Extra placement data for UI objects, in canvas units relative to the parent
// rect (render/ui_layout.hpp lays it out). The anchors are fractions of the
// parent rect (0,0 bottom-left, 1,1 top-right); the pivot is the fraction of
// this rect that sits at the anchor point plus `anchored_position`. With
// both anchors and the pivot at the centre, the rect is centred on the
// parent's centre. `size` adds to the span between the anchors, so with
// stretched anchors it is the margin (negative shrinks).
struct RectTransform {
    Vec2 anchored_position{0.0f};
    Vec2 size{100.0f, 100.0f};
    Vec2 anchor_min{0.5f};
    Vec2 anchor_max{0.5f};
    Vec2 pivot{0.5f};
    // Laid out in the part of the parent rect that the screen's safe area
    // keeps (clear of notches and system bars).
    bool in_safe_area = false;
};

// An object a scene builds before it goes live lies in the scene's block
// storage, any other on the heap.
class Object : public detail::BlockStored {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    ~Object();

    const std::string& name() const { return name_; }
    // Slash-separated names from the scene root: "Canvas/Menu/Skip".
    std::string path() const;
    // The path cut to at most about `max_bytes`, on a character boundary, for
    // messages that quote it: a huge name need not be copied whole to be cut.
    std::string path_prefix(std::size_t max_bytes) const;
    // The length path() would have, without building it.
    std::size_t path_length() const;

    bool active() const { return active_self_; }
    bool active_in_hierarchy() const { return active_in_hierarchy_; }
    void set_active(bool active);

    Object* parent() const { return parent_; }
    std::size_t child_count() const { return children_.size(); }
    Object& child(std::size_t i) const { return *children_[i]; }
    // Child by name; nullptr when there is none.
    Object* find_child(std::string_view name) const;
    // Descendant by a relative slash-separated path; nullptr when there is none.
    Object* find(std::string_view relative_path) const;

    Object& create_child(std::string name, bool active = true);
    // Room for this many children and components in all, for a builder that
    // knows them before it adds them.
    void reserve(std::size_t children, std::size_t components);

    template <class T, class... Args>
    T& add_component(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        detail::UpdateHook::mark(*owned);
        T& ref = *owned;
        attach(std::move(owned));
        return ref;
    }
    // A component attached here counts as having an update hook unless it
    // came from add_component or the registry, which know its class.
    Component& attach(std::unique_ptr<Component> component);

    std::size_t component_count() const { return components_.size(); }
    Component& component(std::size_t i) const { return *components_[i]; }
    template <class T>
    T* get_component() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    // The T on this object; a missing one is a MissingReference failure.
    template <class T>
    T& require_component() const {
        if (T* t = get_component<T>()) return *t;
        throw MissingReference("no " + demangled_class_name(typeid(T)) + " on " + path());
    }
    // Appends every T on this object (and, if asked, its descendants, in
    // depth-first order; `include_inactive` false skips inactive subtrees).
    template <class T>
    void get_components(std::vector<T*>& out, bool descendants = false,
                        bool include_inactive = true) const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        if (!descendants) return;
        for (const auto& child : children_) {
            if (!include_inactive && !child->active_in_hierarchy()) continue;
            child->get_components(out, true, include_inactive);
        }
    }

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    RectTransform& rect() { return rect_; }

    // Deferred: the object and everything below it are removed at the end
    // of the frame; references to them read as empty at once, and their
    // routines stop at once.
    void destroy();
    bool destroyed() const { return destroying_; }

    Scene& scene() const { return *scene_; }
    RuntimeServices runtime() const;

    Handle handle() const { return handle_; }
    const HandleTable& handle_table() const;

private:
    friend class Scene;
    friend class Component;
    friend class Runtime;

    Object(Scene& scene, Object* parent, std::string name, bool active);

    bool wanted_activity() const;
    void refresh_activity();
    void mark_destroying();
    void run_destroy_hooks();
    // run_destroy_hooks with references into this doomed subtree reachable
    // for the duration of its hooks.
    void run_teardown_hooks();
    void set_tearing(bool tearing);

    Scene* scene_;
    Object* parent_;
    std::string name_;
    Handle handle_{};
    bool active_self_;
    bool active_in_hierarchy_ = false;
    bool destroying_ = false;
    Transform transform_;
    RectTransform rect_{};
    std::vector<std::unique_ptr<Object>> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

using ObjectRef = Ref<Object>;

template <class T>
T* Component::get_component() const {
    return object_ ? object_->get_component<T>() : nullptr;
}

}  // namespace host
