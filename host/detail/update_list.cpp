/*
 * Keeps a rank-sorted array of the components whose update runs. rebuild() assigns ranks afresh;
 * between rebuilds, relist() and forget() edit the array in place by binary search. Each edit
 * bumps changes_, telling a walk in progress to find its place again.
 */
#include "host/detail/update_list.hpp"

#include <algorithm>

#include "host/object.hpp"

namespace host::detail {

std::vector<Component*>::iterator UpdateList::first_at(std::uint32_t rank) {
    return std::lower_bound(
        listed_.begin(), listed_.end(), rank,
        [](const Component* x, std::uint32_t r) { return x->update_rank_ < r; });
}

bool UpdateList::runs(const Component& c) {
    return c.update_hook_ && c.live_ && c.started_ && !c.object_->destroyed();
}

void UpdateList::rebuild(const std::vector<Component*>& in_scene_order) {
    // These pointers are dereferenced, so a freed component must have passed through forget()
    // first.
    for (Component* c : listed_)
        c->update_listed_ = false;
    listed_.clear();
    std::uint32_t rank = 0;
    for (Component* c : in_scene_order) {
        if (!c->update_hook_) continue;
        c->update_rank_ = rank++;
        c->update_listed_ = runs(*c);
        if (c->update_listed_) listed_.push_back(c);
    }
    ++changes_;
}

void UpdateList::relist(Component& c) {
    const bool wanted = runs(c);
    // Unranked components have no place to insert at, so they wait for rebuild().
    if (wanted == c.update_listed_ || c.update_rank_ == kUnranked) return;
    if (wanted) {
        listed_.insert(first_at(c.update_rank_), &c);
        c.update_listed_ = true;
        ++changes_;
    } else {
        unlist(c);
    }
}

void UpdateList::forget(Component& c) {
    if (c.update_listed_) unlist(c);
}

void UpdateList::unlist(Component& c) {
    auto at = first_at(c.update_rank_);
    if (at == listed_.end() || *at != &c) at = std::find(listed_.begin(), listed_.end(), &c);
    if (at != listed_.end()) listed_.erase(at);
    c.update_listed_ = false;
    ++changes_;
}

// Works even if that rank was just unlisted: with ranks 0, 2, 5 listed, rank 3 gives index 2.
std::size_t UpdateList::first_after(std::uint32_t rank) const {
    const auto at =
        std::upper_bound(listed_.begin(), listed_.end(), rank,
                         [](std::uint32_t r, const Component* x) { return r < x->update_rank_; });
    return static_cast<std::size_t>(at - listed_.begin());
}

}  // namespace host::detail
