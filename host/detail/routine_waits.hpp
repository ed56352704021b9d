#pragma once
// What the awaitables of host/routine.hpp do when a routine suspends.

#include "host/routine.hpp"
// (host/routine.hpp first: it includes this header at its end, so whichever
// of the two a file names first, everything below sees both complete.)
#include "host/detail/routine_promise.hpp"
#include "host/detail/wait_queue.hpp"

namespace host {

namespace detail {

// Links a routine's ended() wait to its target; false when it goes on at
// once (the target has already ended).
bool wait_ended(RoutineHandle h, RoutineId target) noexcept;

inline Routine RoutinePromise::get_return_object() noexcept {
    return Routine(RoutineHandle::from_promise(*this));
}

}  // namespace detail

inline void SecondsWait::await_suspend(detail::RoutineHandle h) const noexcept {
    h.promise().waits->wait_seconds(h, seconds);
}

inline void NextFrameWait::await_suspend(detail::RoutineHandle h) const noexcept {
    h.promise().waits->wait_next_frame(h);
}

inline bool EndedWait::await_suspend(detail::RoutineHandle h) const noexcept {
    return detail::wait_ended(h, target);
}

}  // namespace host
