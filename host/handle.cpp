/*
 * Gives each target a slot, reusing the last one freed, whose generation release has already moved
 * on.
 */
#include "host/handle.hpp"

namespace host {

Handle HandleTable::acquire(void* target) {
    std::uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(entries_.size());
        entries_.emplace_back();
    }
    Entry& e = entries_[index];
    e.target = target;
    return Handle{index, e.generation};
}

void HandleTable::release(Handle h) {
    // Without this a second release would list the slot twice, and two targets would share it.
    if (!alive(h)) return;
    Entry& e = entries_[h.index];
    e.target = nullptr;
    e.generation = Handle::next_generation(e.generation);
    free_.push_back(h.index);
}

}  // namespace host
