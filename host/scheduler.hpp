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
#include <string_view>
#include <utility>
#include <vector>

#include "host/frame_pool.hpp"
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
    Scheduler(FramePool& pool, RoutineObserver& observer, double bucket_width);
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;
    ~Scheduler();

    RoutineId start(Component& owner, Routine routine, std::string_view name);
    void stop(RoutineId id);
    void stop_all(Component& owner);
    bool alive(RoutineId id) const;
    // Routines of `owner` still running (stopped ones are not counted).
    std::size_t count_of(const Component& owner) const;
    // The routine whose step runs right now (the innermost one): its slot
    // (kNoRoutine when none runs), owner and name. Services use it to say
    // who asked.
    static constexpr std::uint32_t kNoRoutine = UINT32_MAX;
    std::uint32_t running_slot() const { return running_; }
    const Component* running_owner() const;
    std::string_view running_name() const;

    // Collects the waits that are due at `scaled_now`.
    void begin_frame(double scaled_now);
    // Resumes the collected routines.
    void run_phase();

    std::size_t live_count() const { return live_; }
    // Routines waiting on time, and the timer entries kept for them
    // (entries of ended routines linger until swept or due).
    std::size_t waiting_on_time() const;
    std::size_t timer_entries() const;
    FramePool& pool() { return pool_; }

    // Called by the awaitables.
    inline void wait_seconds(std::uint32_t slot, double seconds);
    void wait_next_frame(std::uint32_t slot);
    bool wait_ended(std::uint32_t slot, RoutineId target);

private:
    static constexpr std::uint32_t kNone = UINT32_MAX;
    static constexpr std::size_t kRingSize = 512;

    enum class State : std::uint8_t { Free, Running, Waiting };

    // What every resume touches, packed densely so that a frame's resumes
    // walk a small array instead of the full records.
    struct Hot {
        Routine::Handle handle{};
        std::uint32_t generation = 1;
        State state = State::Free;
        bool cancelled = false;
        bool in_overflow = false;  // its timer waits in the overflow heap
    };
    // Bookkeeping touched only on start, stop, end and ended() waits.
    struct Record {
        Component* owner = nullptr;
        std::string_view name{};
        std::uint32_t owner_prev = kNone, owner_next = kNone;
        std::uint32_t waiting_on = kNone;  // target slot of an ended() wait
        std::uint32_t waiters_head = kNone;
        std::uint32_t waiter_prev = kNone, waiter_next = kNone;
        std::uint64_t wait_seq = 0;
    };
    struct Ready {
        std::uint64_t seq;
        std::uint32_t slot;
        std::uint32_t generation;
    };
    struct Timer {
        double due;
        std::uint64_t seq;
        std::uint32_t slot;
        std::uint32_t generation;
    };
    // A ring bucket: a growable array whose append is a store and a count
    // when there is room, with the growth kept out of line, so the wait
    // that every resume ends in stays a few instructions long.
    class TimerBucket {
    public:
        TimerBucket() = default;
        TimerBucket(TimerBucket&& other) noexcept { swap(other); }
        TimerBucket& operator=(TimerBucket&& other) noexcept {
            TimerBucket moved(std::move(other));
            swap(moved);
            return *this;
        }
        ~TimerBucket() { delete[] data_; }

        bool has_room() const { return size_ < capacity_; }
        void push_unchecked(const Timer& t) { data_[size_++] = t; }
        // Keeps the bucket in wait order for an entry begun earlier than
        // some already in it.
        void insert_in_order(const Timer& t);
        void push(const Timer& t) {
            if (!has_room()) grow();
            push_unchecked(t);
        }
        std::size_t size() const { return size_; }
        std::size_t capacity() const { return capacity_; }
        void truncate(std::size_t n) { size_ = n; }
        Timer& operator[](std::size_t i) { return data_[i]; }
        const Timer* begin() const { return data_; }
        const Timer* end() const { return data_ + size_; }

    private:
        void grow();
        void swap(TimerBucket& other) noexcept {
            std::swap(data_, other.data_);
            std::swap(size_, other.size_);
            std::swap(capacity_, other.capacity_);
        }
        Timer* data_ = nullptr;
        std::size_t size_ = 0;
        std::size_t capacity_ = 0;
    };

    std::uint32_t allocate_record();
    void resume(std::uint32_t slot);
    void finish(std::uint32_t slot);
    void wake_waiters(std::uint32_t slot);
    void unlink_waiter(std::uint32_t slot);
    void unlink_owner(std::uint32_t slot);
    bool current(const Ready& e) const {
        const Hot& h = hot_[e.slot];
        return h.generation == e.generation && h.state == State::Waiting;
    }
    void push_ready(std::uint32_t slot);
    std::uint64_t begin_wait(std::uint32_t slot);
    void insert_timer(double due, std::uint64_t seq, std::uint32_t slot, std::uint32_t generation);
    // wait_seconds when its fast path does not apply.
    void wait_seconds_slow(double due, std::uint64_t seq, std::uint32_t slot);

    // Takes the due entries among the first `count` of a bucket out of it,
    // into ready_ when `collect` is set.
    void drain_bucket(std::int64_t bucket, double now, std::size_t count, bool collect);
    void drain_bucket(std::int64_t bucket, double now) {
        drain_bucket(bucket, now, ring_[slot_of(bucket)].size(), true);
    }
    void recycle_if_empty(TimerBucket& entries);
    // Drains the deferred bucket into ready_ after all.
    void collect_deferred();
    // Resumes the collected entries of the deferred bucket in place.
    void run_deferred_bucket();
    static std::size_t slot_of(std::int64_t bucket) {
        return static_cast<std::size_t>(bucket) % kRingSize;
    }
    void migrate_overflow(double now);
    // Where a due time falls: its position in buckets, and whether the ring
    // holds it. One formula for inserting and migrating, so the two agree.
    static constexpr double kLastBucketPosition = 9007199254740992.0;  // 2^53
    double position_of(double due) const { return due * buckets_per_second_ + 0.5; }
    bool in_ring(double position) const { return position < ring_end_position_; }
    void drop_stale_overflow();

    FramePool& pool_;
    RoutineObserver& observer_;
    double bucket_width_;
    double buckets_per_second_;
    std::vector<Hot> hot_;
    std::vector<Record> records_;
    std::vector<std::uint32_t> free_;
    std::size_t live_ = 0;
    std::uint64_t next_seq_ = 1;

    std::vector<TimerBucket> ring_;
    std::vector<TimerBucket> spare_buckets_;
    std::int64_t cursor_ = 0;  // absolute index of the oldest bucket not fully drained
    // cursor_ and the ring's end as positions, for wait_seconds' fast path.
    double cursor_position_ = 0.0;
    double ring_end_position_ = static_cast<double>(kRingSize);
    std::vector<Timer> overflow_;     // min-heap by due time: beyond the ring's horizon
    std::size_t overflow_stale_ = 0;  // entries of routines that have ended since
    // When a frame's due waits all sit in one bucket and nothing else is
    // ready, the bucket is not copied out: its first deferred_count_ entries
    // (those there when the clock advanced) are resumed from where they are.
    static constexpr std::int64_t kNoBucket = -1;
    std::int64_t deferred_bucket_ = kNoBucket;
    std::size_t deferred_count_ = 0;
    std::vector<Ready> next_frame_;
    std::vector<Ready> ready_;
    bool in_phase_ = false;
    double now_ = 0.0;
    std::uint32_t running_ = kNone;
};

// The awaitables and the wait they start are inline: every resume of a
// waiting routine passes through here.

inline void Scheduler::wait_seconds(std::uint32_t slot, double seconds) {
    Hot& h = hot_[slot];
    if (h.cancelled) return;
    h.state = State::Waiting;
    const std::uint64_t seq = next_seq_++;
    // Authored waits are floats and fixed steps are not exact in binary, so
    // a wait counts as over within a millionth (relative) of its length.
    const double due = now_ + seconds - 1e-6 * (seconds > 1.0 ? seconds : 1.0);
    const double position = position_of(due);
    // The common case: due inside the ring, past the cursor, with room in its
    // bucket. NaN and infinite waits fail these tests and go the slow way.
    if (position > cursor_position_ && in_ring(position)) {
        TimerBucket& entries =
            ring_[static_cast<std::size_t>(static_cast<std::int64_t>(position)) % kRingSize];
        if (entries.has_room()) {
            entries.push_unchecked({due, seq, slot, h.generation});
            return;
        }
    }
    wait_seconds_slow(due, seq, slot);
}

inline void SecondsWait::await_suspend(std::coroutine_handle<RoutinePromise> h) const noexcept {
    h.promise().scheduler->wait_seconds(h.promise().slot, seconds);
}

inline void NextFrameWait::await_suspend(std::coroutine_handle<RoutinePromise> h) const noexcept {
    h.promise().scheduler->wait_next_frame(h.promise().slot);
}

inline bool EndedWait::await_suspend(std::coroutine_handle<RoutinePromise> h) const noexcept {
    return h.promise().scheduler->wait_ended(h.promise().slot, target);
}

}  // namespace host
