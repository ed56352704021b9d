#pragma once
// The components whose every-frame hook runs: those that have one, are
// active and enabled, have started and are not being destroyed, in scene
// order. A frame pays for these only, not for the whole scene.
//
// A component's rank is its place in scene order, given when the list is
// rebuilt after the tree changed. Objects never move, so the ranks of the
// components that existed then stay in order among themselves however the
// tree grows later: they are listed and unlisted in place, by rank, until
// the next rebuild. A component made since has no rank and is not listed:
// it has not started yet, and the rebuild that ranks it comes before the
// next walk (the tree changed).

#include <cstdint>
#include <vector>

#include "host/component.hpp"

namespace host::detail {

class UpdateList {
public:
    static constexpr std::uint32_t kUnranked = UINT32_MAX;

    // Ranks the components of `in_scene_order` that have an update hook and
    // lists those that run.
    void rebuild(const std::vector<Component*>& in_scene_order);
    // Lists or unlists `c` after its state changed.
    void relist(Component& c);
    // Unlists `c`, which is being freed.
    void forget(Component& c);

    // Calls `fn` for each listed component in scene order. One listed
    // during the walk runs when its place is after the one running now; one
    // unlisted before its turn does not run. `fn` must not rebuild.
    template <class F>
    void walk(F&& fn) {
        for (std::size_t i = 0; i < listed_.size();) {
            Component& c = *listed_[i];
            const std::uint64_t before = changes_;
            fn(c);
            i = changes_ == before ? i + 1 : first_after(c.update_rank_);
        }
    }
    std::size_t size() const { return listed_.size(); }

private:
    static bool runs(const Component& c);
    std::vector<Component*>::iterator first_at(std::uint32_t rank);
    std::size_t first_after(std::uint32_t rank) const;
    void unlist(Component& c);

    std::vector<Component*> listed_;
    std::uint64_t changes_ = 0;
};

}  // namespace host::detail
