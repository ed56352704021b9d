/*
 * Picks a routine's frame pool: the attached component's runtime's, otherwise null.
 */
#include "host/routine.hpp"

#include "host/component.hpp"
#include "host/runtime.hpp"

namespace host {

FramePool* detail::frame_pool_of(const Component& component) {
    return component.attached() ? &Runtime::of(component).frame_pool() : nullptr;
}

}  // namespace host
