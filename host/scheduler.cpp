#include "host/scheduler.hpp"

#include <algorithm>
#include <cmath>

#include "host/component.hpp"
#include "host/object.hpp"

namespace host {

namespace {

bool by_seq(const auto& a, const auto& b) { return a.seq < b.seq; }
bool later_due(const auto& a, const auto& b) { return a.due > b.due; }

// Authored waits are floats and fixed steps are not exact in binary, so a
// wait counts as over when it is within a millionth (relative) of its length.
double tolerance(double seconds) { return 1e-6 * std::max(1.0, seconds); }

}  // namespace

Scheduler::Scheduler(FramePool& pool, RoutineObserver& observer, double bucket_width)
    : pool_(pool), observer_(observer), bucket_width_(bucket_width), ring_(kRingSize) {}

Scheduler::~Scheduler() {
    for (auto& r : records_) {
        if (r.state != State::Free && r.handle) r.handle.destroy();
    }
}

std::uint32_t Scheduler::allocate_record() {
    if (!free_.empty()) {
        const std::uint32_t slot = free_.back();
        free_.pop_back();
        return slot;
    }
    records_.emplace_back();
    return static_cast<std::uint32_t>(records_.size() - 1);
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
    Record& r = records_[slot];
    r.handle = h;
    r.owner = &owner;
    r.name = name;
    r.state = State::Running;
    r.cancelled = false;
    r.owner_prev = kNone;
    r.owner_next = owner.routines_head_;
    if (owner.routines_head_ != kNone) records_[owner.routines_head_].owner_prev = slot;
    owner.routines_head_ = slot;
    h.promise().scheduler = this;
    h.promise().slot = slot;
    ++live_;
    const RoutineId id{slot, r.generation};
    observer_.routine_started(owner, name, id);
    resume(slot);
    return id;
}

void Scheduler::resume(std::uint32_t slot) {
    records_[slot].state = State::Running;
    // A nested start may grow records_, so re-read the record afterwards.
    const Routine::Handle h = records_[slot].handle;
    h.resume();
    Record& r = records_[slot];
    if (h.done() || r.cancelled) finish(slot);
}

void Scheduler::finish(std::uint32_t slot) {
    Record& r = records_[slot];
    const Routine::Handle h = r.handle;
    Component* owner = r.owner;
    const std::string_view name = r.name;
    const RoutineId id{slot, r.generation};
    std::exception_ptr failure = h.promise().failure;

    if (r.waiting_on != kNone) unlink_waiter(slot);
    unlink_owner(slot);
    wake_waiters(records_[slot]);

    Record& done = records_[slot];
    done.state = State::Free;
    done.handle = {};
    done.owner = nullptr;
    done.cancelled = false;
    done.generation = done.generation == UINT32_MAX ? 1 : done.generation + 1;
    free_.push_back(slot);
    --live_;
    h.destroy();
    observer_.routine_ended(*owner, name, id, failure);
}

void Scheduler::stop(RoutineId id) {
    if (!alive(id)) return;
    Record& r = records_[id.index];
    if (r.state == State::Running) {
        r.cancelled = true;  // freed once it suspends
        return;
    }
    finish(id.index);
}

void Scheduler::stop_all(Component& owner) {
    std::uint32_t slot = owner.routines_head_;
    while (slot != kNone) {
        Record& r = records_[slot];
        const std::uint32_t next = r.owner_next;
        if (r.state == State::Running) {
            r.cancelled = true;
        } else {
            finish(slot);
        }
        slot = next;
    }
}

bool Scheduler::alive(RoutineId id) const {
    if (!id || id.index >= records_.size()) return false;
    const Record& r = records_[id.index];
    return r.generation == id.generation && r.state != State::Free && !r.cancelled;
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

void Scheduler::wake_waiters(Record& r) {
    std::uint32_t w = r.waiters_head;
    r.waiters_head = kNone;
    while (w != kNone) {
        Record& waiter = records_[w];
        const std::uint32_t next = waiter.waiter_next;
        waiter.waiting_on = waiter.waiter_prev = waiter.waiter_next = kNone;
        push_ready(w);
        w = next;
    }
}

void Scheduler::push_ready(std::uint32_t slot) {
    const Record& r = records_[slot];
    ready_.push_back({r.wait_seq, slot, r.generation});
}

// ---- waits -----------------------------------------------------------------

void Scheduler::wait_seconds(std::uint32_t slot, double seconds) {
    Record& r = records_[slot];
    if (r.cancelled) return;
    r.state = State::Waiting;
    r.wait_seq = next_seq_++;
    // NaN and infinite waits never end: the routine stays until stopped.
    const double due = now_ + seconds - tolerance(seconds);
    if (!std::isfinite(due)) return;
    insert_timer({due, r.wait_seq, slot, r.generation});
}

void Scheduler::wait_next_frame(std::uint32_t slot) {
    Record& r = records_[slot];
    if (r.cancelled) return;
    r.state = State::Waiting;
    r.wait_seq = next_seq_++;
    next_frame_.push_back({r.wait_seq, slot, r.generation});
}

bool Scheduler::wait_ended(std::uint32_t slot, RoutineId target) {
    Record& r = records_[slot];
    if (r.cancelled) return true;  // suspend: it is finished as soon as it does
    if (!alive(target)) return false;  // already over: go on without suspending
    r.state = State::Waiting;
    r.wait_seq = next_seq_++;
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
// common case O(1): a bucket fills in wait order, so the waits due in a
// frame come out already sorted. Waits beyond the ring wait in a heap.

void Scheduler::insert_timer(const Timer& t) {
    const double position = t.due / bucket_width_;
    if (position >= static_cast<double>(cursor_) + static_cast<double>(kRingSize) - 0.5) {
        overflow_.push_back(t);
        std::push_heap(overflow_.begin(), overflow_.end(), later_due<Timer, Timer>);
        return;
    }
    const std::int64_t bucket = std::max(cursor_, static_cast<std::int64_t>(std::llround(position)));
    ring_[static_cast<std::size_t>(bucket) % kRingSize].push_back(t);
}

void Scheduler::drain_bucket(std::int64_t bucket, double now) {
    auto& entries = ring_[static_cast<std::size_t>(bucket) % kRingSize];
    std::size_t kept = 0;
    for (const Timer& t : entries) {
        if (t.due <= now) {
            ready_.push_back({t.seq, t.slot, t.generation});
        } else {
            entries[kept++] = t;
        }
    }
    entries.resize(kept);
}

void Scheduler::migrate_overflow(double now) {
    const double horizon =
        (static_cast<double>(cursor_) + static_cast<double>(kRingSize) - 0.5) * bucket_width_;
    while (!overflow_.empty() && overflow_.front().due < horizon) {
        std::pop_heap(overflow_.begin(), overflow_.end(), later_due<Timer, Timer>);
        const Timer t = overflow_.back();
        overflow_.pop_back();
        if (t.due <= now) {
            ready_.push_back({t.seq, t.slot, t.generation});
        } else {
            insert_timer(t);
        }
    }
}

void Scheduler::begin_frame(double scaled_now) {
    now_ = scaled_now;
    const double position = scaled_now / bucket_width_;
    const auto target = static_cast<std::int64_t>(std::llround(position));
    if (target > cursor_ + static_cast<std::int64_t>(kRingSize)) {
        // A jump past the whole ring: every bucket is due.
        for (std::size_t b = 0; b < kRingSize; ++b) drain_bucket(static_cast<std::int64_t>(b), now_);
    } else {
        for (std::int64_t b = cursor_; b <= target; ++b) drain_bucket(b, now_);
    }
    cursor_ = std::max(cursor_, target);
    migrate_overflow(now_);
    ready_.insert(ready_.end(), next_frame_.begin(), next_frame_.end());
    next_frame_.clear();
}

std::size_t Scheduler::waiting_on_time() const {
    std::size_t n = overflow_.size();
    for (const auto& b : ring_) n += b.size();
    return n;
}

void Scheduler::run_phase() {
    in_phase_ = true;
    if (!std::is_sorted(ready_.begin(), ready_.end(), by_seq<Ready, Ready>)) {
        std::stable_sort(ready_.begin(), ready_.end(), by_seq<Ready, Ready>);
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
