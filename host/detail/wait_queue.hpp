#pragma once
// The scheduler's waits: where each waiting routine sits until it is due,
// and the order in which the due ones resume. Only the scheduler and the
// awaitables use it.
//
// Timed waits sit in a ring of buckets, each one nominal frame wide in
// scaled time, which keeps the common case O(1): a bucket fills in wait
// order, and a wait moved in from the overflow heap (which yields by due
// time) is merged in at its place, so every bucket stays in wait order. A
// frame whose due waits sit in one bucket resumes them from it as they are;
// only frames drawing on several sources (buckets, the overflow heap,
// next-frame waits, wake-ups) merge them by the sequence number each wait
// took when it began. Waits beyond the ring wait in a heap.
//
// A ring entry carries its routine's handle, so resuming it looks nothing
// up; a routine that ends clears its entry (the promise says where it is).
// Entries elsewhere name a slot and its generation, and read as stale once
// the routine has ended.

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "host/detail/routine_promise.hpp"

namespace host {
class Scheduler;
}

namespace host::detail {

using RoutineHandle = std::coroutine_handle<RoutinePromise>;

class WaitQueue {
public:
    WaitQueue(Scheduler& owner, double bucket_width);
    WaitQueue(const WaitQueue&) = delete;
    WaitQueue& operator=(const WaitQueue&) = delete;

    Scheduler& owner() const { return owner_; }

    // A new routine slot, at its first generation.
    std::uint32_t add_slot();
    std::uint32_t generation(std::uint32_t slot) const { return generations_[slot]; }
    // The routine in `slot` has ended: its waits are dropped and the slot's
    // generation moves on.
    void retire(RoutineHandle h, std::uint32_t slot);

    // Takes the wait's place in the order of all waits.
    std::uint64_t begin_wait(RoutinePromise& p) { return p.wait_seq = next_seq_++; }
    inline void wait_seconds(RoutineHandle h, double seconds) noexcept;
    void wait_next_frame(RoutineHandle h);
    // Queues a routine whose ended() wait is over, for the routine phase.
    void wake(RoutineHandle h);

    // Collects the waits that are due at `scaled_now`.
    void begin_frame(double scaled_now);
    // Resumes what is due, in the order the waits began, with `resume(h)`.
    template <class Resume>
    void run_phase(Resume&& resume);

    std::size_t waiting_on_time() const;
    std::size_t timer_entries() const;

private:
    static constexpr std::size_t kRingSize = 512;
    static constexpr std::uint32_t kInOverflow = RoutinePromise::kNoEntry - 1;

    // A cleared entry (its routine has ended) has no handle and is never
    // due, so walking a bucket tests the due time alone.
    struct TimerEntry {
        RoutineHandle handle;
        double due;
    };
    static constexpr double kNever = std::numeric_limits<double>::infinity();
    struct Ready {
        std::uint64_t seq;
        RoutineHandle handle;
        std::uint32_t slot;
        std::uint32_t generation;
    };
    struct FarTimer {
        double due;
        std::uint64_t seq;
        RoutineHandle handle;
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
        void push_unchecked(const TimerEntry& t) { data_[size_++] = t; }
        void push(const TimerEntry& t) {
            if (!has_room()) grow();
            push_unchecked(t);
        }
        std::uint32_t size() const { return size_; }
        std::uint32_t capacity() const { return capacity_; }
        void truncate(std::uint32_t n) { size_ = n; }
        TimerEntry& operator[](std::size_t i) { return data_[i]; }
        const TimerEntry* begin() const { return data_; }
        const TimerEntry* end() const { return data_ + size_; }
        void grow();

    private:
        void swap(TimerBucket& other) noexcept {
            std::swap(data_, other.data_);
            std::swap(size_, other.size_);
            std::swap(capacity_, other.capacity_);
        }
        TimerEntry* data_ = nullptr;
        std::uint32_t size_ = 0;
        std::uint32_t capacity_ = 0;
    };

    // Where a due time falls: its position in buckets, and whether the ring
    // holds it. One formula for inserting and migrating, so the two agree.
    static constexpr double kLastBucketPosition = 9007199254740992.0;  // 2^53
    double position_of(double due) const { return due * buckets_per_second_ + 0.5; }
    bool in_ring(double position) const { return position < ring_end_position_; }
    static std::uint32_t ring_index(std::int64_t bucket) {
        return static_cast<std::uint32_t>(static_cast<std::uint64_t>(bucket) % kRingSize);
    }

    // wait_seconds when its fast path does not apply.
    void wait_seconds_slow(RoutineHandle h, double due);
    // `newest`: the wait has just begun, so no wait in the ring began later.
    void insert_timer(RoutineHandle h, double due, bool newest);
    void insert_far(RoutineHandle h, double due);
    // Puts `e` at position `at` of bucket `index`, and tells its routine.
    void place(std::uint32_t index, std::uint32_t at, const TimerEntry& e) {
        ring_[index][at] = e;
        if (!e.handle) return;
        RoutinePromise& p = e.handle.promise();
        p.timer_bucket = index;
        p.timer_index = at;
    }
    // Keeps bucket `index` in wait order for an entry begun earlier than
    // some already in it.
    void insert_in_order(std::uint32_t index, const TimerEntry& e);
    // Packs the live entries of bucket `index` from `from` on to `to`, in order.
    std::uint32_t pack(std::uint32_t index, std::uint32_t from, std::uint32_t to);
    void collect(RoutineHandle h);
    // Walks the first `count` entries of bucket `index`: hands each due one
    // to `due(handle)` and packs the live ones not yet due to the front, in
    // order. Returns how many it kept.
    template <class Due>
    std::uint32_t walk_bucket(std::uint32_t index, std::uint32_t count, Due&& due);
    // Takes the due entries among the first `count` of a bucket into ready_.
    void drain_bucket(std::uint32_t index, std::uint32_t count);
    void drain_bucket(std::int64_t bucket) {
        drain_bucket(ring_index(bucket), ring_[ring_index(bucket)].size());
    }
    void recycle_if_empty(std::uint32_t index);
    // Drains the deferred bucket into ready_ after all.
    void collect_deferred();
    template <class Resume>
    void run_deferred_bucket(Resume& resume);
    void sort_ready();
    void migrate_overflow();
    void drop_stale_overflow();

    Scheduler& owner_;
    double buckets_per_second_;
    double now_ = 0.0;
    // cursor_ and the ring's end as positions, for wait_seconds' fast path.
    double cursor_position_ = 0.0;
    double ring_end_position_ = static_cast<double>(kRingSize);
    std::uint64_t next_seq_ = 1;
    std::int64_t cursor_ = 0;  // absolute index of the oldest bucket not fully drained
    TimerBucket ring_[kRingSize];
    std::vector<TimerBucket> spare_buckets_;
    std::vector<FarTimer> overflow_;  // min-heap by due time: beyond the ring's horizon
    std::size_t overflow_stale_ = 0;  // entries of routines that have ended since
    // When a frame's due waits all sit in one bucket and nothing else is
    // ready, the bucket is not copied out: its first deferred_count_ entries
    // (those there when the clock advanced) are resumed from where they are.
    static constexpr std::uint32_t kNoBucket = RoutinePromise::kNoEntry;
    std::uint32_t deferred_bucket_ = kNoBucket;
    std::uint32_t deferred_count_ = 0;
    std::vector<Ready> next_frame_;
    std::vector<Ready> ready_;
    std::vector<std::uint32_t> generations_;
};

// Every resume of a routine waiting on time ends here.
inline void WaitQueue::wait_seconds(RoutineHandle h, double seconds) noexcept {
    RoutinePromise& p = h.promise();
    p.wait_seq = next_seq_++;
    // Authored waits are floats and fixed steps are not exact in binary, so
    // a wait counts as over within a millionth (relative) of its length.
    const double due = now_ + seconds - 1e-6 * (seconds > 1.0 ? seconds : 1.0);
    const double position = position_of(due);
    // The common case: due inside the ring, past the cursor, with room in its
    // bucket. NaN and infinite waits fail these tests and go the slow way.
    if (position > cursor_position_ && in_ring(position)) {
        const std::uint32_t index = ring_index(static_cast<std::int64_t>(position));
        TimerBucket& entries = ring_[index];
        if (entries.has_room()) {
            p.timer_bucket = index;
            p.timer_index = entries.size();
            entries.push_unchecked({h, due});
            return;
        }
    }
    wait_seconds_slow(h, due);
}

template <class Resume>
void WaitQueue::run_phase(Resume&& resume) {
    if (deferred_bucket_ != kNoBucket && ready_.empty()) {
        // One bucket, already in wait order: nothing to merge.
        run_deferred_bucket(resume);
    } else {
        if (deferred_bucket_ != kNoBucket) collect_deferred();
        sort_ready();
    }
    // Routines woken during the phase are appended and run in this phase too.
    for (std::size_t i = 0; i < ready_.size(); ++i) {
        const Ready e = ready_[i];
        if (generations_[e.slot] == e.generation) resume(e.handle);
    }
    ready_.clear();
}

template <class Due>
std::uint32_t WaitQueue::walk_bucket(std::uint32_t index, std::uint32_t count, Due&& due) {
    // A routine resumed by `due` may add to this same bucket (a zero wait
    // lands in the cursor's bucket) and so move its storage: index, never hold.
    std::uint32_t kept = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const TimerEntry e = ring_[index][i];
        if (e.due > now_) {
            if (e.handle) place(index, kept++, e);
            continue;
        }
        due(e.handle);
    }
    return kept;
}

template <class Resume>
void WaitQueue::run_deferred_bucket(Resume& resume) {
    const std::uint32_t index = std::exchange(deferred_bucket_, kNoBucket);
    const std::uint32_t count = std::exchange(deferred_count_, 0);
    const std::uint32_t kept = walk_bucket(index, count, resume);
    if (kept == count) return;
    // Entries added during the walk follow the kept ones.
    ring_[index].truncate(pack(index, count, kept));
    recycle_if_empty(index);
}

}  // namespace host::detail
