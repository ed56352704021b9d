/*
 * Runs a subscriber's call through its own runtime's guard and returns the guard's result.
 */
#include "host/event.hpp"

#include "host/runtime.hpp"

namespace host {

bool dispatch_guarded(Component& subscriber, std::string_view what,
                      const std::function<void()>& call) {
    return subscriber.runtime().guard(subscriber, what, call);
}

}  // namespace host
