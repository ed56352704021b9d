#include "host/detail/scheduler.hpp"

#include <algorithm>
#include <utility>

#include "host/component.hpp"
#include "host/object.hpp"

namespace host {

Scheduler::Scheduler(RoutineObserver& observer, double bucket_width)
    : observer_(observer), waits_(*this, bucket_width) {}

Scheduler::~Scheduler() {
    // A frame's locals may stop other routines as they go: those already
    // destroyed read as ended.
    for (std::size_t slot = 0; slot < records_.size(); ++slot) {
        if (const Routine::Handle h = std::exchange(records_[slot].handle, {})) h.destroy();
    }
}

std::uint32_t Scheduler::allocate_record() {
    if (!free_.empty()) {
        const std::uint32_t slot = free_.back();
        free_.pop_back();
        return slot;
    }
    records_.emplace_back();
    return waits_.add_slot();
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
    r = Record{};
    r.handle = h;
    r.owner = &owner;
    r.name = name;
    r.owner_next = owner.routines_head_;
    if (owner.routines_head_ != kNone) records_[owner.routines_head_].owner_prev = slot;
    owner.routines_head_ = slot;
    h.promise().waits = &waits_;
    h.promise().slot = slot;
    ++live_;
    const RoutineId id{slot, waits_.generation(slot)};
    observer_.routine_started(owner, name, id);
    // Its first step runs now, inside whichever step (if any) started it.
    const std::uint32_t outer = running_;
    if (outer != kNone) outer_running_.push_back(outer);
    running_ = slot;
    h.resume();  // a step's failure is kept by unhandled_exception, never thrown here
    running_ = outer;
    if (outer != kNone) outer_running_.pop_back();
    if (h.promise().over != 0) finish(slot);
    return id;
}

void Scheduler::resume(Routine::Handle h) {
    // The routine phase runs outside any step, so no step is under way here;
    // running_ goes back to none before anything but the next step runs.
    detail::RoutinePromise& p = h.promise();
    running_ = p.slot;
    h.resume();
    if (p.over != 0) {
        running_ = kNone;
        finish(p.slot);
    }
}

bool Scheduler::running(std::uint32_t slot) const {
    return slot == running_ ||
           std::find(outer_running_.begin(), outer_running_.end(), slot) != outer_running_.end();
}

void Scheduler::finish(std::uint32_t slot) {
    Record& r = records_[slot];
    const Routine::Handle h = r.handle;
    const RoutineId id{slot, waits_.generation(slot)};
    Component* owner = r.owner;
    const std::string_view name = r.name;
    std::exception_ptr failure = std::exchange(r.failure, nullptr);

    if (r.waiting_on != kNone) unlink_waiter(slot);
    unlink_owner(slot);
    wake_waiters(slot);
    waits_.retire(h, slot);

    Record& done = records_[slot];
    done.handle = {};
    done.owner = nullptr;
    free_.push_back(slot);
    --live_;
    h.destroy();
    observer_.routine_ended(*owner, name, id, failure);
}

void Scheduler::stop(RoutineId id) {
    if (!alive(id)) return;
    if (running(id.index)) {
        // Freed once it suspends.
        records_[id.index].handle.promise().over |= detail::RoutinePromise::kStopped;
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
        if (running(slot)) {
            records_[slot].handle.promise().over |= detail::RoutinePromise::kStopped;
            slot = records_[slot].owner_next;
            continue;
        }
        finish(slot);
        slot = owner.routines_head_;
    }
}

bool Scheduler::alive(RoutineId id) const {
    if (!id || id.index >= records_.size() || waits_.generation(id.index) != id.generation)
        return false;
    const Routine::Handle h = records_[id.index].handle;
    return h && h.promise().over == 0;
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
        if (records_[slot].handle.promise().over == 0) ++n;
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
        waits_.wake(waiter.handle);
        w = next;
    }
}

bool Scheduler::wait_ended(detail::RoutinePromise& waiter, RoutineId target) {
    if (waiter.over != 0) return true;  // suspend: it is finished as soon as it does
    if (!alive(target)) return false;   // already over: go on without suspending
    waits_.begin_wait(waiter);
    const std::uint32_t slot = waiter.slot;
    if (target.index == slot) return true;  // waits on itself: never resumes, until stopped
    Record& r = records_[slot];
    Record& t = records_[target.index];
    r.waiting_on = target.index;
    r.waiter_prev = kNone;
    r.waiter_next = t.waiters_head;
    if (t.waiters_head != kNone) records_[t.waiters_head].waiter_prev = slot;
    t.waiters_head = slot;
    return true;
}

void Scheduler::run_phase() {
    waits_.run_phase([this](Routine::Handle h) { resume(h); });
    running_ = kNone;
}

namespace detail {

void RoutinePromise::unhandled_exception() noexcept {
    waits->owner().records_[slot].failure = std::current_exception();
}

bool wait_ended(RoutineHandle h, RoutineId target) noexcept {
    return h.promise().waits->owner().wait_ended(h.promise(), target);
}

}  // namespace detail

}  // namespace host
