#include "host/routine.hpp"

#include "host/scheduler.hpp"

namespace host {

void SecondsWait::await_suspend(std::coroutine_handle<RoutinePromise> h) const noexcept {
    h.promise().scheduler->wait_seconds(h.promise().slot, seconds);
}

void NextFrameWait::await_suspend(std::coroutine_handle<RoutinePromise> h) const noexcept {
    h.promise().scheduler->wait_next_frame(h.promise().slot);
}

bool EndedWait::await_suspend(std::coroutine_handle<RoutinePromise> h) const noexcept {
    return h.promise().scheduler->wait_ended(h.promise().slot, target);
}

}  // namespace host
