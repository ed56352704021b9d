#include "host/detail/handle_table.hpp"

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
    e.state = State::live;
    return Handle{index, e.generation};
}

void HandleTable::release(Handle h) {
    if (!names(h)) return;
    Entry& e = entries_[h.index];
    e.target = nullptr;
    e.generation = Handle::next_generation(e.generation);
    e.state = State::live;
    free_.push_back(h.index);
}

void HandleTable::doom(Handle h, bool tearing) {
    if (names(h)) entries_[h.index].state = tearing ? State::tearing : State::doomed;
}

}  // namespace host
