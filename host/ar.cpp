#include "host/ar.hpp"

#include <algorithm>

#include "host/registry.hpp"
#include "host/runtime.hpp"

namespace host {

void TrackingBehaviour::on_create() { runtime().ar().add(*this); }
void TrackingBehaviour::on_destroy() { runtime().ar().remove(*this); }

void ImageTarget::describe(Fields<ImageTarget>& f) { f.field("targetName", &ImageTarget::targetName); }
void ImageTarget::on_create() { runtime().ar().add(*this); }
void ImageTarget::on_destroy() { runtime().ar().remove(*this); }

void ArSession::set_in_view(std::string_view target, bool in_view) {
    auto it = std::find(in_view_.begin(), in_view_.end(), target);
    if (in_view && it == in_view_.end()) in_view_.emplace_back(target);
    if (!in_view && it != in_view_.end()) in_view_.erase(it);
}

bool ArSession::in_view(std::string_view target) const {
    return std::find(in_view_.begin(), in_view_.end(), target) != in_view_.end();
}

bool ArSession::tracking() const {
    return std::any_of(trackers_.begin(), trackers_.end(),
                       [](const TrackingBehaviour* t) { return t->active_and_enabled(); });
}

void ArSession::update() {
    const bool running = tracking();
    // Handlers may create or destroy targets: walk by index over what was
    // registered when the update began.
    const std::size_t n = targets_.size();
    for (std::size_t i = 0; i < n && i < targets_.size(); ++i) {
        ImageTarget* t = targets_[i];
        if (!t->active_and_enabled()) continue;
        using Status = ImageTarget::Status;
        Status next = t->status_;
        if (running) {
            next = in_view(t->targetName) ? Status::Tracked : Status::NotTracked;
        } else if (t->status_ == Status::Tracked) {
            next = Status::NotTracked;  // paused: nothing stays tracked
        }
        if (next == t->status_) continue;
        t->status_ = next;
        if (next == Status::Tracked) {
            t->found.raise();
        } else {
            t->lost.raise();
        }
    }
}

}  // namespace host
