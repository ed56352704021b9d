#pragma once
// Timed routines: C++20 coroutines owned by a component and driven by the
// runtime's Scheduler.
//
//   host::Routine blink() {
//       for (;;) { flip(); co_await host::seconds(period); }
//   }
//   start_routine(blink(), "blink");
//
// A routine's frame comes from its runtime's FramePool when the coroutine is
// a member of a component, so starting and resuming routines does not touch
// the heap once the pool is warm.

#include <concepts>
#include <coroutine>
#include <cstdint>
#include <exception>
#include <string_view>
#include <utility>

#include "host/frame_pool.hpp"
#include "host/id.hpp"

namespace host {

class Component;
class Scheduler;
FramePool* frame_pool_of(const Component& component);

struct RoutinePromise;

// ---- awaitables -------------------------------------------------------------

// Resumes on the first frame in which at least `s` seconds of scaled time
// have passed since the wait began; never in the frame in which it began.
struct SecondsWait {
    double seconds;
    bool await_ready() const noexcept { return false; }
    inline void await_suspend(std::coroutine_handle<RoutinePromise> h) const noexcept;
    void await_resume() const noexcept {}
};

// Resumes in the next frame's routine phase.
struct NextFrameWait {
    bool await_ready() const noexcept { return false; }
    inline void await_suspend(std::coroutine_handle<RoutinePromise> h) const noexcept;
    void await_resume() const noexcept {}
};

// Resumes once the routine `target` has ended (or been stopped). A routine
// that has already ended, or an empty id, goes on at once.
struct EndedWait {
    RoutineId target;
    bool await_ready() const noexcept { return false; }
    inline bool await_suspend(std::coroutine_handle<RoutinePromise> h) const noexcept;
    void await_resume() const noexcept {}
};

class Routine {
public:
    using promise_type = RoutinePromise;
    using Handle = std::coroutine_handle<RoutinePromise>;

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
    friend struct RoutinePromise;
    explicit Routine(Handle h) : handle_(h) {}
    void reset() noexcept {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_{};
};

struct RoutinePromise {
    Scheduler* scheduler = nullptr;
    std::uint32_t slot = 0;
    std::exception_ptr failure;

    Routine get_return_object() noexcept {
        return Routine(std::coroutine_handle<RoutinePromise>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { failure = std::current_exception(); }

    // Only the host's waits may suspend a routine: anything else would
    // leave it suspended with nothing to resume it.
    template <class W>
    requires(std::is_same_v<W, SecondsWait> || std::is_same_v<W, NextFrameWait> ||
             std::is_same_v<W, EndedWait>) W await_transform(W wait)
    noexcept { return wait; }

    // Member coroutines of components: the frame comes from the runtime's pool.
    template <class Owner, class... Args>
    requires std::derived_from<std::remove_cvref_t<Owner>, Component>
    static void* operator new(std::size_t size, Owner& owner, Args&&...) {
        return FramePool::allocate(frame_pool_of(owner), size);
    }
    static void* operator new(std::size_t size) { return FramePool::allocate(nullptr, size); }
    static void operator delete(void* frame) noexcept { FramePool::release(frame); }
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

}  // namespace host

// The awaitables' inline bodies need the scheduler.
#include "host/scheduler.hpp"  // IWYU pragma: keep
