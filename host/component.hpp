#pragma once
// Base class of every behaviour attached to an object.
//
// Hooks, in the order the runtime runs them for one component:
//   on_create   once, the first time its object is active in the hierarchy
//   on_enable   each time it becomes active and enabled
//   start       once in its life, before its first update; components that
//               become active before or during a frame's start phase (by
//               another's start hook) start in that phase; any later in the
//               frame, in the next frame's
//   update      every frame while active, enabled and started
//   on_disable  each time it stops being active and enabled
//   on_destroy  once, when its object is destroyed or its scene unloaded
// A failure inside a hook is logged and abandons the rest of that hook only.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "host/detail/block_storage.hpp"
#include "host/handle.hpp"
#include "host/routine.hpp"
#include "host/runtime_services.hpp"

namespace host {

namespace detail {
struct UpdateHook;
class UpdateList;
}  // namespace detail

// A component a scene builds before it goes live lies in the scene's block
// storage, any other on the heap.
class Component : public detail::BlockStored {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    Object& object() const { return *object_; }
    Transform& transform() const;
    // What the component may ask of the runtime running it.
    RuntimeServices runtime() const;
    bool attached() const { return object_ != nullptr; }

    bool enabled() const { return enabled_; }
    void set_enabled(bool enabled);
    // Enabled and on an object that is active in the hierarchy.
    bool active_and_enabled() const { return live_; }
    bool started() const { return started_; }

    // The registered type name ("MainUIManager"), or the C++ class name.
    std::string_view type_name() const { return type_name_; }

    Handle handle() const { return handle_; }
    const HandleTable& handle_table() const;

    // Looks up a component of type T on the same object (nullptr when none).
    template <class T>
    T* get_component() const;

protected:
    // Runs the routine at once up to its first wait. Refused (and logged)
    // while the object is inactive in the hierarchy; returns an empty id then.
    RoutineId start_routine(Routine routine, std::string_view name);
    void stop_routine(RoutineId id);
    void stop_all_routines();

    // Writes a line to the host's debug log.
    void log(std::string_view line) const;
    // Scaled seconds since the previous frame.
    float delta_time() const;

    // Calls another component's operation as its own dispatch: a failure in
    // it is logged against that component and abandons only that call, so
    // the caller goes on. Every call from one component into another's
    // operation goes through here.
    template <class C, class R>
    void invoke(C& target, R (C::*operation)(), std::string_view operation_name) const;

private:
    friend class Object;
    friend class Runtime;
    friend class Scheduler;
    friend class TypeRegistry;
    friend struct detail::UpdateHook;
    friend class detail::UpdateList;

    virtual void on_create() {}
    virtual void on_enable() {}
    virtual void start() {}
    virtual void update() {}
    virtual void on_disable() {}
    virtual void on_destroy() {}

    // Brings the live flag in line with enabled && active, running hooks.
    void sync();

    Object* object_ = nullptr;
    Handle handle_{};
    std::string_view type_name_{};
    std::uint32_t routines_head_ = UINT32_MAX;  // scheduler's list of this component's routines
    bool enabled_ = true;
    bool live_ = false;
    bool created_ = false;
    bool started_ = false;
    bool start_queued_ = false;
    // The every-frame list (host/detail/update_list.hpp): whether the class
    // may have an update hook (true unless known otherwise), its place in
    // scene order, and whether it is listed now.
    bool update_hook_ = true;
    bool update_listed_ = false;
    std::uint32_t update_rank_ = UINT32_MAX;
};

using ComponentRef = Ref<Component>;

template <class C, class R>
void Component::invoke(C& target, R (C::*operation)(), std::string_view operation_name) const {
    target.runtime().guard(target, operation_name, [&] { (target.*operation)(); });
}

}  // namespace host
