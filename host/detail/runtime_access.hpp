#pragma once
// The runtime's bookkeeping, for the host's own objects, components and
// scenes only. Component code never includes this header (the layering
// test refuses it): what a component may use is in host/host.hpp.

#include <utility>

#include "host/runtime.hpp"

namespace host::detail {

class RuntimeAccess {
public:
    // A component that became active and has not started yet; its start
    // hook runs at the next start phase.
    static void queue_start(Runtime& rt, Component& c) { rt.queue_start(c); }
    // Destroys `o` at the end of the frame.
    static void queue_destroy(Runtime& rt, Object& o) { rt.queue_destroy(o); }
    // Forgets queued destroys of objects of `scene`, which is going away.
    static void drop_pending_destroys(Runtime& rt, const Scene& scene) {
        rt.drop_pending_destroys(scene);
    }
    // Runs host work outside any component's dispatch: a failure is logged
    // as "error: <what>" and swallowed.
    template <class F>
    static void guard_host_work(Runtime& rt, F&& fn) noexcept {
        rt.guard_host_work(std::forward<F>(fn));
    }
    // Nesting depth of activation changes, so a hook that keeps toggling
    // its own object fails cleanly instead of exhausting the stack.
    static constexpr int kMaxActivationDepth = Runtime::kMaxActivationDepth;
    static int& activation_depth(Runtime& rt) { return rt.activation_depth_; }
};

}  // namespace host::detail
