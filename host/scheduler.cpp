#include "host/scheduler.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "host/component.hpp"
#include "host/object.hpp"

namespace host {

namespace {

bool by_seq(const auto& a, const auto& b) {
    return a.seq < b.seq;
}
bool later_due(const auto& a, const auto& b) {
    return a.due > b.due;
}

}  // namespace

Scheduler::Scheduler(FramePool& pool, RoutineObserver& observer, double bucket_width)
    : pool_(pool),
      observer_(observer),
      bucket_width_(bucket_width),
      buckets_per_second_(1.0 / bucket_width),
      ring_(kRingSize) {}

Scheduler::~Scheduler() {
    for (Hot& h : hot_) {
        if (h.state != State::Free && h.handle) h.handle.destroy();
    }
}

std::uint32_t Scheduler::allocate_record() {
    if (!free_.empty()) {
        const std::uint32_t slot = free_.back();
        free_.pop_back();
        return slot;
    }
    hot_.emplace_back();
    records_.emplace_back();
    return static_cast<std::uint32_t>(hot_.size() - 1);
}

RoutineId Scheduler::start(Component& owner, Routine routine, std::string_view name) {
    Routine::Handle h = routine.release();
    if (!h) return {};
    if (!owner.attached() || !owner.object().active_in_hierarchy() || owner.object().destroyed()) {
        h.destroy();
        observer_.routine_refused(owner, name);
        return {};
    }
    const std::uint32_t slot = allocate_record();
    Hot& hot = hot_[slot];
    hot.handle = h;
    hot.state = State::Running;
    hot.cancelled = false;
    Record& r = records_[slot];
    r = Record{};
    r.owner = &owner;
    r.name = name;
    r.owner_next = owner.routines_head_;
    if (owner.routines_head_ != kNone) records_[owner.routines_head_].owner_prev = slot;
    owner.routines_head_ = slot;
    h.promise().scheduler = this;
    h.promise().slot = slot;
    ++live_;
    const RoutineId id{slot, hot.generation};
    observer_.routine_started(owner, name, id);
    resume(slot);
    return id;
}

void Scheduler::resume(std::uint32_t slot) {
    hot_[slot].state = State::Running;
    // A nested start may grow the tables, so re-read them afterwards.
    const Routine::Handle h = hot_[slot].handle;
    // Steps nest (a step may start a routine, whose body runs at once).
    const std::uint32_t outer = running_;
    running_ = slot;
    h.resume();  // a step's failure is kept in its promise, never thrown here
    running_ = outer;
    if (h.done() || hot_[slot].cancelled) finish(slot);
}

void Scheduler::finish(std::uint32_t slot) {
    Hot& hot = hot_[slot];
    const Routine::Handle h = hot.handle;
    const RoutineId id{slot, hot.generation};
    Record& r = records_[slot];
    Component* owner = r.owner;
    const std::string_view name = r.name;
    std::exception_ptr failure = h.promise().failure;

    if (r.waiting_on != kNone) unlink_waiter(slot);
    unlink_owner(slot);
    wake_waiters(slot);

    Hot& done = hot_[slot];
    if (done.in_overflow) {
        done.in_overflow = false;
        ++overflow_stale_;
    }
    done.state = State::Free;
    done.handle = {};
    done.cancelled = false;
    done.generation = RoutineId::next_generation(done.generation);
    records_[slot].owner = nullptr;
    free_.push_back(slot);
    --live_;
    h.destroy();
    observer_.routine_ended(*owner, name, id, failure);
}

void Scheduler::stop(RoutineId id) {
    if (!alive(id)) return;
    Hot& h = hot_[id.index];
    if (h.state == State::Running) {
        h.cancelled = true;  // freed once it suspends
        return;
    }
    finish(id.index);
}

void Scheduler::stop_all(Component& owner) {
    // finish() destroys frames, which runs the destructors of their locals:
    // user code that may stop other routines of this owner. So after each
    // finish the walk starts again from the head; routines running right
    // now stay listed (marked), and are stepped over.
    std::uint32_t slot = owner.routines_head_;
    while (slot != kNone) {
        Hot& h = hot_[slot];
        if (h.state == State::Running) {
            h.cancelled = true;
            slot = records_[slot].owner_next;
            continue;
        }
        finish(slot);
        slot = owner.routines_head_;
    }
}

bool Scheduler::alive(RoutineId id) const {
    if (!id || id.index >= hot_.size()) return false;
    const Hot& h = hot_[id.index];
    return h.generation == id.generation && h.state != State::Free && !h.cancelled;
}

const Component* Scheduler::running_owner() const {
    return running_ == kNone ? nullptr : records_[running_].owner;
}

std::string_view Scheduler::running_name() const {
    return running_ == kNone ? std::string_view{} : records_[running_].name;
}

std::size_t Scheduler::count_of(const Component& owner) const {
    std::size_t n = 0;
    for (std::uint32_t slot = owner.routines_head_; slot != kNone;
         slot = records_[slot].owner_next) {
        const Hot& h = hot_[slot];
        if (h.state != State::Free && !h.cancelled) ++n;
    }
    return n;
}

void Scheduler::unlink_owner(std::uint32_t slot) {
    Record& r = records_[slot];
    if (r.owner_prev != kNone) {
        records_[r.owner_prev].owner_next = r.owner_next;
    } else if (r.owner != nullptr) {
        r.owner->routines_head_ = r.owner_next;
    }
    if (r.owner_next != kNone) records_[r.owner_next].owner_prev = r.owner_prev;
    r.owner_prev = r.owner_next = kNone;
}

void Scheduler::unlink_waiter(std::uint32_t slot) {
    Record& r = records_[slot];
    Record& target = records_[r.waiting_on];
    if (r.waiter_prev != kNone) {
        records_[r.waiter_prev].waiter_next = r.waiter_next;
    } else {
        target.waiters_head = r.waiter_next;
    }
    if (r.waiter_next != kNone) records_[r.waiter_next].waiter_prev = r.waiter_prev;
    r.waiting_on = r.waiter_prev = r.waiter_next = kNone;
}

void Scheduler::wake_waiters(std::uint32_t slot) {
    std::uint32_t w = records_[slot].waiters_head;
    records_[slot].waiters_head = kNone;
    while (w != kNone) {
        Record& waiter = records_[w];
        const std::uint32_t next = waiter.waiter_next;
        waiter.waiting_on = waiter.waiter_prev = waiter.waiter_next = kNone;
        push_ready(w);
        w = next;
    }
}

void Scheduler::push_ready(std::uint32_t slot) {
    ready_.push_back({records_[slot].wait_seq, slot, hot_[slot].generation});
}

// ---- waits -----------------------------------------------------------------

std::uint64_t Scheduler::begin_wait(std::uint32_t slot) {
    hot_[slot].state = State::Waiting;
    return next_seq_++;
}

void Scheduler::wait_seconds_slow(double due, std::uint64_t seq, std::uint32_t slot) {
    // NaN and +infinity never end: the routine stays until stopped. Minus
    // infinity has always passed: it resumes next frame like any negative wait.
    if (std::isnan(due) || due == std::numeric_limits<double>::infinity()) return;
    if (due == -std::numeric_limits<double>::infinity()) due = now_;
    insert_timer(due, seq, slot, hot_[slot].generation);
}

void Scheduler::wait_next_frame(std::uint32_t slot) {
    if (hot_[slot].cancelled) return;
    const std::uint64_t seq = begin_wait(slot);
    next_frame_.push_back({seq, slot, hot_[slot].generation});
}

bool Scheduler::wait_ended(std::uint32_t slot, RoutineId target) {
    if (hot_[slot].cancelled) return true;  // suspend: it is finished as soon as it does
    if (!alive(target)) return false;       // already over: go on without suspending
    Record& r = records_[slot];
    r.wait_seq = begin_wait(slot);
    if (target.index == slot) return true;  // waits on itself: never resumes, until stopped
    Record& t = records_[target.index];
    r.waiting_on = target.index;
    r.waiter_prev = kNone;
    r.waiter_next = t.waiters_head;
    if (t.waiters_head != kNone) records_[t.waiters_head].waiter_prev = slot;
    t.waiters_head = slot;
    return true;
}

// ---- timers ----------------------------------------------------------------
// A ring of buckets, each one nominal frame wide in scaled time, keeps the
// common case O(1): a bucket fills in wait order, and a wait moved in from
// the overflow heap (which yields by due time) is merged in at its place,
// so every bucket stays in wait order. A frame whose due waits sit in one
// bucket resumes them from it as they are; only frames drawing on several
// sources merge them by sequence number. Waits beyond the ring wait in a heap.

void Scheduler::insert_timer(double due, std::uint64_t seq, std::uint32_t slot,
                             std::uint32_t generation) {
    const double position = position_of(due);
    if (!in_ring(position)) {
        overflow_.push_back({due, seq, slot, generation});
        std::push_heap(overflow_.begin(), overflow_.end(), later_due<Timer, Timer>);
        hot_[slot].in_overflow = true;
        return;
    }
    // Nearest bucket; anything before the cursor goes into the cursor's
    // bucket. Positions past the cursor are positive, so truncation floors.
    const std::int64_t bucket =
        position <= cursor_position_ ? cursor_ : static_cast<std::int64_t>(position);
    TimerBucket& entries = ring_[static_cast<std::size_t>(bucket) % kRingSize];
    if (entries.capacity() == 0 && !spare_buckets_.empty()) {
        entries = std::move(spare_buckets_.back());
        spare_buckets_.pop_back();
    }
    // Waits moved in from the overflow heap may have begun before waits
    // already here; every other wait is the newest and goes last.
    const Timer t{due, seq, slot, generation};
    if (entries.size() != 0 && entries[entries.size() - 1].seq > seq) {
        entries.insert_in_order(t);
    } else {
        entries.push(t);
    }
}

void Scheduler::TimerBucket::insert_in_order(const Timer& t) {
    if (!has_room()) grow();
    Timer* at = std::upper_bound(data_, data_ + size_, t, by_seq<Timer, Timer>);
    std::move_backward(at, data_ + size_, data_ + size_ + 1);
    *at = t;
    ++size_;
}

void Scheduler::TimerBucket::grow() {
    const std::size_t capacity = capacity_ == 0 ? 64 : capacity_ * 2;
    auto* data = new Timer[capacity];
    std::copy(data_, data_ + size_, data);
    delete[] data_;
    data_ = data;
    capacity_ = capacity;
}

void Scheduler::drain_bucket(std::int64_t bucket, double now, std::size_t count, bool collect) {
    TimerBucket& entries = ring_[slot_of(bucket)];
    std::size_t kept = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const Timer t = entries[i];
        if (t.due > now) {
            entries[kept++] = t;
        } else if (collect) {
            ready_.push_back({t.seq, t.slot, t.generation});
        }
    }
    // Entries added since the clock advanced stay, after the kept ones.
    for (std::size_t i = count; i < entries.size(); ++i)
        entries[kept++] = entries[i];
    entries.truncate(kept);
    recycle_if_empty(entries);
}

void Scheduler::recycle_if_empty(TimerBucket& entries) {
    if (entries.size() != 0 || entries.capacity() == 0) return;
    // Only the few buckets near the cursor hold waits at any time: their
    // storage circulates, so the ring neither allocates in steady state nor
    // keeps a full-size buffer in each of its slots.
    spare_buckets_.push_back(std::move(entries));
    entries = {};
}

void Scheduler::run_deferred_bucket() {
    TimerBucket& entries = ring_[slot_of(deferred_bucket_)];
    const std::size_t count = std::exchange(deferred_count_, 0);
    deferred_bucket_ = kNoBucket;
    // Routines resumed here may add to this same bucket (a zero wait lands
    // in the cursor's bucket) and so move its storage: index, never hold.
    // Entries not yet due are packed to the front as the walk goes.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const Timer& t = entries[i];
        if (t.due > now_) {
            entries[kept++] = t;
            continue;
        }
        const std::uint32_t slot = t.slot;
        const Hot& h = hot_[slot];
        if (h.generation == t.generation && h.state == State::Waiting) resume(slot);
    }
    if (kept == count) return;
    // Entries added during the walk follow the kept ones.
    const std::size_t added = entries.size() - count;
    for (std::size_t i = 0; i < added; ++i)
        entries[kept + i] = entries[count + i];
    entries.truncate(kept + added);
    recycle_if_empty(entries);
}

void Scheduler::migrate_overflow(double now) {
    drop_stale_overflow();
    // Due timers are ready wherever the cursor stands; any other passes the
    // same test as insert_timer's, so it always lands in the ring and the
    // loop always ends.
    while (!overflow_.empty() &&
           (overflow_.front().due <= now || in_ring(position_of(overflow_.front().due)))) {
        std::pop_heap(overflow_.begin(), overflow_.end(), later_due<Timer, Timer>);
        const Timer t = overflow_.back();
        overflow_.pop_back();
        Hot& h = hot_[t.slot];
        if (h.generation != t.generation) {
            if (overflow_stale_ > 0) --overflow_stale_;
            continue;
        }
        h.in_overflow = false;
        if (t.due <= now) {
            ready_.push_back({t.seq, t.slot, t.generation});
        } else {
            insert_timer(t.due, t.seq, t.slot, t.generation);
        }
    }
}

void Scheduler::drop_stale_overflow() {
    // Ended routines leave their far-future timers behind; once they are
    // half the heap, sweep them so the heap tracks live waits only.
    if (overflow_stale_ < 64 || overflow_stale_ * 2 < overflow_.size()) return;
    std::erase_if(overflow_,
                  [this](const Timer& t) { return hot_[t.slot].generation != t.generation; });
    std::make_heap(overflow_.begin(), overflow_.end(), later_due<Timer, Timer>);
    overflow_stale_ = 0;
}

void Scheduler::begin_frame(double scaled_now) {
    if (deferred_bucket_ != kNoBucket) collect_deferred();  // a frame without its phase
    now_ = scaled_now;
    // Saturated, so any finite time converts: past 2^53 buckets (over a
    // million years at 240 fps) the cursor stops, every wait lands in the
    // overflow heap and resumes from there once due.
    const double position = std::min(position_of(scaled_now), kLastBucketPosition);
    const auto target = static_cast<std::int64_t>(position);
    if (target > cursor_ + static_cast<std::int64_t>(kRingSize)) {
        // A jump past the whole ring: every bucket is due.
        for (std::size_t b = 0; b < kRingSize; ++b)
            drain_bucket(static_cast<std::int64_t>(b), now_);
    } else {
        // At a steady frame rate only the frame's own bucket holds waits:
        // it is left in place for run_phase.
        std::int64_t only = kNoBucket;
        bool several = false;
        for (std::int64_t b = cursor_; b <= target; ++b) {
            if (ring_[slot_of(b)].size() == 0) continue;
            several = only != kNoBucket;
            if (several) break;
            only = b;
        }
        if (several) {
            for (std::int64_t b = cursor_; b <= target; ++b)
                drain_bucket(b, now_);
        } else if (only != kNoBucket) {
            deferred_bucket_ = only;
            deferred_count_ = ring_[slot_of(only)].size();
        }
    }
    cursor_ = std::max(cursor_, target);
    cursor_position_ = static_cast<double>(cursor_);
    ring_end_position_ = cursor_position_ + static_cast<double>(kRingSize);
    migrate_overflow(now_);
    ready_.insert(ready_.end(), next_frame_.begin(), next_frame_.end());
    next_frame_.clear();
}

void Scheduler::collect_deferred() {
    const std::size_t count = std::exchange(deferred_count_, 0);
    drain_bucket(std::exchange(deferred_bucket_, kNoBucket), now_, count, true);
}

std::size_t Scheduler::waiting_on_time() const {
    std::size_t n = 0;
    const auto count = [&](const Timer& t) {
        n += hot_[t.slot].generation == t.generation ? 1u : 0u;
    };
    std::for_each(overflow_.begin(), overflow_.end(), count);
    for (const auto& b : ring_)
        std::for_each(b.begin(), b.end(), count);
    return n;
}

std::size_t Scheduler::timer_entries() const {
    std::size_t n = overflow_.size();
    for (const auto& b : ring_)
        n += b.size();
    return n;
}

void Scheduler::run_phase() {
    in_phase_ = true;
    if (deferred_bucket_ != kNoBucket && ready_.empty()) {
        // One bucket, already in wait order: nothing to merge.
        run_deferred_bucket();
    } else {
        // Several sources (buckets, the overflow heap, next-frame waits,
        // wake-ups): merged by the order in which their waits began.
        if (deferred_bucket_ != kNoBucket) collect_deferred();
        if (!std::is_sorted(ready_.begin(), ready_.end(), by_seq<Ready, Ready>)) {
            std::stable_sort(ready_.begin(), ready_.end(), by_seq<Ready, Ready>);
        }
    }
    // Routines woken during the phase are appended and run in this phase too.
    for (std::size_t i = 0; i < ready_.size(); ++i) {
        const Ready e = ready_[i];
        if (current(e)) resume(e.slot);
    }
    ready_.clear();
    in_phase_ = false;
}

}  // namespace host
