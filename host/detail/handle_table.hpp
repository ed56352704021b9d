#pragma once
// The runtime's table of handle slots, one per object and component; see
// host/handle.hpp for what a handle reads as while its target goes away.

#include <cstdint>
#include <vector>

#include "host/id.hpp"

namespace host {

class HandleTable {
public:
    Handle acquire(void* target);
    // Frees the slot, doomed or not; a handle of an older generation is ignored.
    void release(Handle h);
    // The target is on its way out (or, with `tearing`, running its own
    // teardown hooks): see above.
    void doom(Handle h, bool tearing = false);
    bool alive(Handle h) const { return names(h) && entries_[h.index].state == State::live; }
    // Whether a reference may reach the target: alive, or tearing down.
    bool reachable(Handle h) const { return names(h) && entries_[h.index].state != State::doomed; }
    void* get(Handle h) const { return alive(h) ? entries_[h.index].target : nullptr; }
    std::size_t live_count() const { return entries_.size() - free_.size(); }

private:
    enum class State : std::uint8_t { live, doomed, tearing };
    struct Entry {
        void* target = nullptr;
        std::uint32_t generation = Handle::first_generation;
        State state = State::live;
    };
    bool names(Handle h) const {
        return h.generation != 0 && h.index < entries_.size() &&
               entries_[h.index].generation == h.generation;
    }
    std::vector<Entry> entries_;
    std::vector<std::uint32_t> free_;
};

}  // namespace host
