#include "host/component.hpp"

#include <stdexcept>

#include "host/detail/runtime_access.hpp"
#include "host/object.hpp"
#include "host/runtime.hpp"

namespace host {

Transform& Component::transform() const {
    return object_->transform();
}

RuntimeServices Component::runtime() const {
    return RuntimeServices(Runtime::of(*this));
}

const HandleTable& Component::handle_table() const {
    return Runtime::of(*this).handles();
}

void Component::set_enabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (object_ != nullptr) sync();
}

void Component::sync() {
    Runtime& rt = Runtime::of(*this);
    const bool object_active = object_->active_in_hierarchy();
    if (object_active && !created_) {
        created_ = true;
        rt.guard(*this, "on_create", [this] { on_create(); });
    }
    // on_create may have changed the object or this component.
    const bool should_live = enabled_ && object_->active_in_hierarchy();
    if (should_live == live_) return;
    live_ = should_live;
    if (update_hook_) object_->scene().updates().relist(*this);
    if (should_live) {
        if (!started_) detail::RuntimeAccess::queue_start(rt, *this);
        rt.guard(*this, "on_enable", [this] { on_enable(); });
    } else {
        rt.guard(*this, "on_disable", [this] { on_disable(); });
    }
}

RoutineId Component::start_routine(Routine routine, std::string_view name) {
    return Runtime::of(*this).scheduler().start(*this, std::move(routine), name);
}

void Component::stop_routine(RoutineId id) {
    Runtime::of(*this).scheduler().stop(id);
}

void Component::stop_all_routines() {
    Runtime::of(*this).scheduler().stop_all(*this);
}

void Component::log(std::string_view line) const {
    Runtime::of(*this).log().info(line);
}

float Component::delta_time() const {
    return Runtime::of(*this).clock().delta();
}

}  // namespace host
