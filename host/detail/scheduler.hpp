#pragma once
// Drives routines. Waits resume in the frame's routine phase in the order
// the waits began. Rules that keep it sound while components reshape the
// scene from inside routines:
// - A wait on time or on the next frame never resumes in the phase in which
//   it began: due waits are collected when the clock advances, before any
//   hook of the frame runs.
// - A routine that ends (or is stopped) wakes the routines waiting on it.
//   Woken during the routine phase, they resume later in that same phase;
//   woken at any other moment, in the next routine phase. Wake-ups are
//   queued, never resumed from inside another routine, so chains of routines
//   that end at once run with constant stack depth.
// - Stopping a routine that is running right now only marks it: it finishes
//   its current step, and its frame is freed once it suspends. Stopped or
//   ended routines are skipped for the rest of the phase; ids are
//   generation-checked, so a stale id never touches a newer routine.

#include <cstdint>
#include <exception>
#include <string_view>
#include <vector>

#include "host/detail/wait_queue.hpp"
#include "host/routine.hpp"

namespace host {

class Component;

class RoutineObserver {
public:
    virtual ~RoutineObserver() = default;
    virtual void routine_started(Component& owner, std::string_view name, RoutineId id) = 0;
    // `failure` is set when the routine ended by an exception.
    virtual void routine_ended(Component& owner, std::string_view name, RoutineId id,
                               const std::exception_ptr& failure) = 0;
    virtual void routine_refused(Component& owner, std::string_view name) = 0;
};

class Scheduler {
public:
    // `bucket_width`: the nominal frame time, the width of a timer bucket.
    Scheduler(RoutineObserver& observer, double bucket_width);
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;
    ~Scheduler();

    RoutineId start(Component& owner, Routine routine, std::string_view name);
    void stop(RoutineId id);
    void stop_all(Component& owner);
    bool alive(RoutineId id) const;
    // Routines of `owner` still running (stopped ones are not counted).
    std::size_t count_of(const Component& owner) const;

    std::size_t live_count() const { return live_; }
    // Routines waiting on time, and the timer entries kept for them
    // (entries of ended routines linger until swept or due).
    std::size_t waiting_on_time() const { return waits_.waiting_on_time(); }
    std::size_t timer_entries() const { return waits_.timer_entries(); }

private:
    // The runtime drives the frame and asks who is running.
    friend class Runtime;
    // Collects the waits that are due at `scaled_now`.
    void begin_frame(double scaled_now) { waits_.begin_frame(scaled_now); }
    // Resumes the collected routines.
    void run_phase();
    // The routine whose step runs right now (the innermost one): its slot
    // (kNoRoutine when none runs), owner and name. Services use it to say
    // who asked.
    static constexpr std::uint32_t kNoRoutine = UINT32_MAX;
    std::uint32_t running_slot() const { return running_; }
    const Component* running_owner() const;
    std::string_view running_name() const;

    friend bool detail::wait_ended(detail::RoutineHandle h, RoutineId target) noexcept;
    friend struct detail::RoutinePromise;
    static constexpr std::uint32_t kNone = UINT32_MAX;

    // Bookkeeping touched only on start, stop, end and ended() waits; a
    // resume touches the routine's own frame alone.
    struct Record {
        Routine::Handle handle{};  // empty: the slot is free
        Component* owner = nullptr;
        std::string_view name{};
        std::uint32_t owner_prev = kNone, owner_next = kNone;
        std::uint32_t waiting_on = kNone;  // target slot of an ended() wait
        std::uint32_t waiters_head = kNone;
        std::uint32_t waiter_prev = kNone, waiter_next = kNone;
        std::exception_ptr failure;  // set when the routine ended by an exception
    };

    std::uint32_t allocate_record();
    // Runs one step of a routine from the routine phase, and finishes it if
    // it ended or was stopped.
    void resume(Routine::Handle h);
    // Whether the step of the routine in `slot` is under way.
    bool running(std::uint32_t slot) const;
    void finish(std::uint32_t slot);
    bool wait_ended(detail::RoutinePromise& waiter, RoutineId target);
    void wake_waiters(std::uint32_t slot);
    void unlink_waiter(std::uint32_t slot);
    void unlink_owner(std::uint32_t slot);

    RoutineObserver& observer_;
    std::vector<Record> records_;
    std::vector<std::uint32_t> free_;
    std::size_t live_ = 0;
    std::uint32_t running_ = kNone;
    // Routines whose steps are under way beneath running_'s: a step that
    // starts a routine runs the new one's first step inside its own.
    std::vector<std::uint32_t> outer_running_;
    detail::WaitQueue waits_;
};

}  // namespace host
