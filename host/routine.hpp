#pragma once
// Timed routines: C++20 coroutines owned by a component and driven by the
// runtime's scheduler.
//
//   host::Routine blink() {
//       for (;;) { flip(); co_await host::seconds(period); }
//   }
//   start_routine(blink(), "blink");
//
// A routine may wait only on what this header offers: seconds(), next_frame()
// and ended(). A routine's frame comes from its runtime's frame pool when the
// coroutine is a member of a component, so starting and resuming routines
// does not touch the heap once the pool is warm.

#include <coroutine>
#include <utility>

#include "host/id.hpp"

namespace host {

namespace detail {
struct RoutinePromise;
}

// Resumes on the first frame in which at least `s` seconds of scaled time
// have passed since the wait began; never in the frame in which it began.
struct SecondsWait {
    double seconds;
    bool await_ready() const noexcept { return false; }
    inline void await_suspend(std::coroutine_handle<detail::RoutinePromise> h) const noexcept;
    void await_resume() const noexcept {}
};

// Resumes in the next frame's routine phase.
struct NextFrameWait {
    bool await_ready() const noexcept { return false; }
    inline void await_suspend(std::coroutine_handle<detail::RoutinePromise> h) const noexcept;
    void await_resume() const noexcept {}
};

// Resumes once the routine `target` has ended (or been stopped). A routine
// that has already ended, or an empty id, goes on at once.
struct EndedWait {
    RoutineId target;
    bool await_ready() const noexcept { return false; }
    inline bool await_suspend(std::coroutine_handle<detail::RoutinePromise> h) const noexcept;
    void await_resume() const noexcept {}
};

inline SecondsWait seconds(double s) {
    return SecondsWait{s};
}
inline NextFrameWait next_frame() {
    return NextFrameWait{};
}
inline EndedWait ended(RoutineId id) {
    return EndedWait{id};
}

class Routine {
public:
    using promise_type = detail::RoutinePromise;
    using Handle = std::coroutine_handle<detail::RoutinePromise>;

    Routine() = default;
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { reset(); }

    // Hands the coroutine to the scheduler; the Routine is empty afterwards.
    Handle release() noexcept { return std::exchange(handle_, {}); }

private:
    friend struct detail::RoutinePromise;
    explicit Routine(Handle h) : handle_(h) {}
    void reset() noexcept {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_{};
};

}  // namespace host

// The promise, and the awaitables' bodies: every resume passes through them.
#include "host/detail/routine_waits.hpp"  // IWYU pragma: keep
