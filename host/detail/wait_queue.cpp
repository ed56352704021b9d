#include "host/detail/wait_queue.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "host/id.hpp"

namespace host::detail {

namespace {

bool by_seq(const auto& a, const auto& b) {
    return a.seq < b.seq;
}
bool later_due(const auto& a, const auto& b) {
    return a.due > b.due;
}

}  // namespace

WaitQueue::WaitQueue(Scheduler& owner, double bucket_width)
    : owner_(owner), buckets_per_second_(1.0 / bucket_width) {}

std::uint32_t WaitQueue::add_slot() {
    generations_.push_back(RoutineId::first_generation);
    return static_cast<std::uint32_t>(generations_.size() - 1);
}

void WaitQueue::retire(RoutineHandle h, std::uint32_t slot) {
    RoutinePromise& p = h.promise();
    if (p.timer_bucket == kInOverflow) {
        ++overflow_stale_;
    } else if (p.timer_bucket < kRingSize) {
        TimerBucket& entries = ring_[p.timer_bucket];
        if (p.timer_index < entries.size() && entries[p.timer_index].handle == h)
            entries[p.timer_index] = {{}, kNever};
    }
    p.timer_bucket = p.timer_index = RoutinePromise::kNoEntry;
    generations_[slot] = RoutineId::next_generation(generations_[slot]);
}

// ---- waits -----------------------------------------------------------------

void WaitQueue::wait_seconds_slow(RoutineHandle h, double due) {
    // NaN and +infinity never end: the routine stays until stopped. Minus
    // infinity has always passed: it resumes next frame like any negative wait.
    if (std::isnan(due) || due == std::numeric_limits<double>::infinity()) return;
    if (due == -std::numeric_limits<double>::infinity()) due = now_;
    insert_timer(h, due, true);
}

void WaitQueue::wait_next_frame(RoutineHandle h) {
    RoutinePromise& p = h.promise();
    next_frame_.push_back({begin_wait(p), h, p.slot, generations_[p.slot]});
}

void WaitQueue::wake(RoutineHandle h) {
    const RoutinePromise& p = h.promise();
    ready_.push_back({p.wait_seq, h, p.slot, generations_[p.slot]});
}

// ---- timers ----------------------------------------------------------------

void WaitQueue::insert_far(RoutineHandle h, double due) {
    RoutinePromise& p = h.promise();
    overflow_.push_back({due, p.wait_seq, h, p.slot, generations_[p.slot]});
    std::push_heap(overflow_.begin(), overflow_.end(), later_due<FarTimer, FarTimer>);
    p.timer_bucket = kInOverflow;
}

void WaitQueue::insert_timer(RoutineHandle h, double due, bool newest) {
    const double position = position_of(due);
    if (!in_ring(position)) {
        insert_far(h, due);
        return;
    }
    // Nearest bucket; anything before the cursor goes into the cursor's
    // bucket. Positions past the cursor are positive, so truncation floors.
    const std::int64_t bucket =
        position <= cursor_position_ ? cursor_ : static_cast<std::int64_t>(position);
    const std::uint32_t index = ring_index(bucket);
    TimerBucket& entries = ring_[index];
    if (entries.capacity() == 0 && !spare_buckets_.empty()) {
        entries = std::move(spare_buckets_.back());
        spare_buckets_.pop_back();
    }
    // Waits moved in from the overflow heap may have begun before waits
    // already here; every other wait is the newest and goes last (so one
    // begun during the walk of this bucket is never walked in that phase).
    const TimerEntry e{h, due};
    if (newest) {
        const std::uint32_t at = entries.size();
        entries.push(e);
        place(index, at, e);
    } else {
        insert_in_order(index, e);
    }
}

std::uint32_t WaitQueue::pack(std::uint32_t index, std::uint32_t from, std::uint32_t to) {
    TimerBucket& entries = ring_[index];
    for (std::uint32_t i = from; i < entries.size(); ++i) {
        const TimerEntry e = entries[i];
        if (e.handle) place(index, to++, e);
    }
    return to;
}

void WaitQueue::insert_in_order(std::uint32_t index, const TimerEntry& e) {
    // Migration runs as the clock advances, before any walk, and never into
    // the deferred bucket: what migrates lay past the ring's horizon before
    // the cursor moved.
    TimerBucket& entries = ring_[index];
    entries.truncate(pack(index, 0, 0));  // cleared entries have no order
    const std::uint64_t seq = e.handle.promise().wait_seq;
    std::uint32_t at = entries.size();
    while (at > 0 && entries[at - 1].handle.promise().wait_seq > seq)
        --at;
    entries.push(e);
    for (std::uint32_t i = entries.size() - 1; i > at; --i)
        place(index, i, entries[i - 1]);
    place(index, at, e);
}

void WaitQueue::TimerBucket::grow() {
    const std::uint32_t capacity = capacity_ == 0 ? 64 : capacity_ * 2;
    auto* data = new TimerEntry[capacity];
    std::copy(data_, data_ + size_, data);
    delete[] data_;
    data_ = data;
    capacity_ = capacity;
}

void WaitQueue::collect(RoutineHandle h) {
    const RoutinePromise& p = h.promise();
    ready_.push_back({p.wait_seq, h, p.slot, generations_[p.slot]});
}

void WaitQueue::drain_bucket(std::uint32_t index, std::uint32_t count) {
    const std::uint32_t kept = walk_bucket(index, count, [this](RoutineHandle h) { collect(h); });
    // Entries added since the clock advanced stay, after the kept ones.
    ring_[index].truncate(pack(index, count, kept));
    recycle_if_empty(index);
}

void WaitQueue::recycle_if_empty(std::uint32_t index) {
    TimerBucket& entries = ring_[index];
    if (entries.size() != 0 || entries.capacity() == 0) return;
    // Only the few buckets near the cursor hold waits at any time: their
    // storage circulates, so the ring neither allocates in steady state nor
    // keeps a full-size buffer in each of its slots.
    spare_buckets_.push_back(std::move(entries));
    entries = {};
}

void WaitQueue::collect_deferred() {
    const std::uint32_t count = std::exchange(deferred_count_, 0);
    drain_bucket(std::exchange(deferred_bucket_, kNoBucket), count);
}

void WaitQueue::sort_ready() {
    if (!std::is_sorted(ready_.begin(), ready_.end(), by_seq<Ready, Ready>))
        std::stable_sort(ready_.begin(), ready_.end(), by_seq<Ready, Ready>);
}

void WaitQueue::migrate_overflow() {
    drop_stale_overflow();
    // Due timers are ready wherever the cursor stands; any other passes the
    // same test as insert_timer's, so it always lands in the ring and the
    // loop always ends.
    while (!overflow_.empty() &&
           (overflow_.front().due <= now_ || in_ring(position_of(overflow_.front().due)))) {
        std::pop_heap(overflow_.begin(), overflow_.end(), later_due<FarTimer, FarTimer>);
        const FarTimer t = overflow_.back();
        overflow_.pop_back();
        if (generations_[t.slot] != t.generation) {
            if (overflow_stale_ > 0) --overflow_stale_;
            continue;
        }
        RoutinePromise& p = t.handle.promise();
        p.timer_bucket = p.timer_index = RoutinePromise::kNoEntry;
        if (t.due <= now_) {
            ready_.push_back({t.seq, t.handle, t.slot, t.generation});
        } else {
            insert_timer(t.handle, t.due, false);
        }
    }
}

void WaitQueue::drop_stale_overflow() {
    // Ended routines leave their far-future timers behind; once they are
    // half the heap, sweep them so the heap tracks live waits only.
    if (overflow_stale_ < 64 || overflow_stale_ * 2 < overflow_.size()) return;
    std::erase_if(overflow_,
                  [this](const FarTimer& t) { return generations_[t.slot] != t.generation; });
    std::make_heap(overflow_.begin(), overflow_.end(), later_due<FarTimer, FarTimer>);
    overflow_stale_ = 0;
}

void WaitQueue::begin_frame(double scaled_now) {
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
            drain_bucket(static_cast<std::int64_t>(b));
    } else {
        // At a steady frame rate only the frame's own bucket holds waits:
        // it is left in place for the routine phase.
        std::int64_t only = -1;
        bool several = false;
        for (std::int64_t b = cursor_; b <= target; ++b) {
            if (ring_[ring_index(b)].size() == 0) continue;
            several = only != -1;
            if (several) break;
            only = b;
        }
        if (several) {
            for (std::int64_t b = cursor_; b <= target; ++b)
                drain_bucket(b);
        } else if (only != -1) {
            deferred_bucket_ = ring_index(only);
            deferred_count_ = ring_[deferred_bucket_].size();
        }
    }
    cursor_ = std::max(cursor_, target);
    cursor_position_ = static_cast<double>(cursor_);
    ring_end_position_ = cursor_position_ + static_cast<double>(kRingSize);
    migrate_overflow();
    ready_.insert(ready_.end(), next_frame_.begin(), next_frame_.end());
    next_frame_.clear();
}

std::size_t WaitQueue::waiting_on_time() const {
    std::size_t n = 0;
    for (const FarTimer& t : overflow_)
        n += generations_[t.slot] == t.generation ? 1u : 0u;
    for (const TimerBucket& b : ring_)
        n += static_cast<std::size_t>(
            std::count_if(b.begin(), b.end(), [](const TimerEntry& e) { return bool(e.handle); }));
    return n;
}

std::size_t WaitQueue::timer_entries() const {
    std::size_t n = overflow_.size();
    for (const TimerBucket& b : ring_)
        n += b.size();
    return n;
}

}  // namespace host::detail
