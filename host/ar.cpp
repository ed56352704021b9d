#include "host/ar.hpp"

#include <algorithm>

#include "host/registry.hpp"
#include "host/runtime.hpp"

namespace host {

// Registered on creation; unregistered by the destroy hook and again when
// the component itself goes, so a skipped hook never leaves it listed.
void TrackingBehaviour::on_create() {
    Runtime::of(*this).ar().add(*this);
}
void TrackingBehaviour::on_destroy() {
    Runtime::of(*this).ar().remove(*this);
}
TrackingBehaviour::~TrackingBehaviour() {
    if (attached()) Runtime::of(*this).ar().remove(*this);
}

void ImageTarget::describe(Fields<ImageTarget>& f) {
    f.field("targetName", &ImageTarget::targetName).names_build_target("targetName");
}
void ImageTarget::on_create() {
    Runtime::of(*this).ar().add(*this);
}
void ImageTarget::on_destroy() {
    Runtime::of(*this).ar().remove(*this);
}
ImageTarget::~ImageTarget() {
    if (attached()) Runtime::of(*this).ar().remove(*this);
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
