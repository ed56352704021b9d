#pragma once
// The promise behind host::Routine. What the scheduler keeps per wait lives
// here, in the routine's own frame, which every resume touches anyway: the
// scheduler's per-routine tables are left alone on the steady path.

#include <concepts>
#include <coroutine>
#include <cstdint>
#include <type_traits>

#include "host/detail/frame_pool.hpp"

namespace host {

class Component;
class Routine;
struct SecondsWait;
struct NextFrameWait;
struct EndedWait;

namespace detail {

class WaitQueue;

FramePool* frame_pool_of(const Component& component);

struct RoutinePromise {
    static constexpr std::uint32_t kNoEntry = UINT32_MAX;
    // Why a step that just returned is the routine's last.
    static constexpr std::uint8_t kStopped = 1;   // stopped while running
    static constexpr std::uint8_t kFinished = 2;  // its body has run to the end

    WaitQueue* waits = nullptr;
    // Where the wait under way stands in the order of all waits: the order
    // in which waits resume when they fall due in the same frame.
    std::uint64_t wait_seq = 0;
    std::uint32_t slot = 0;
    // Ring bucket and position of its timer entry, so that stopping the
    // routine can clear the entry. Only a hint: it counts while the entry
    // there still holds this routine's handle.
    std::uint32_t timer_bucket = kNoEntry;
    std::uint32_t timer_index = kNoEntry;
    std::uint8_t over = 0;  // kStopped, kFinished: freed once the step returns

    struct FinalSuspend {
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<RoutinePromise> h) const noexcept {
            h.promise().over |= kFinished;
        }
        void await_resume() const noexcept {}
    };

    inline Routine get_return_object() noexcept;
    std::suspend_always initial_suspend() noexcept { return {}; }
    FinalSuspend final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    // The failure goes to the scheduler's record of the routine, not into
    // the frame, which every resume touches.
    void unhandled_exception() noexcept;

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

}  // namespace detail
}  // namespace host
