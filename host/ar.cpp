#include "host/ar.hpp"

#include <algorithm>

#include "host/object.hpp"
#include "host/registry.hpp"
#include "host/renderer.hpp"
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

void TrackingBehaviour::describe(Fields<TrackingBehaviour>& f) {
    f.about(
        "Goes on the AR camera: image targets are tracked only while it is active and "
        "enabled. Disabling it pauses tracking: no target is found, and tracked ones are "
        "reported lost. The menu controller switches it around the onboarding; author it "
        "disabled.");
    f.tracks_targets();
}

void ImageTarget::describe(Fields<ImageTarget>& f) {
    f.about(
        "The tracker's event source for one printed picture: raises found when the "
        "picture comes into view and lost when it leaves, after switching every renderer "
        "on and below its object on (found) or off (lost). Put a LostFound on the same "
        "object to react to them.");
    f.field("targetName", &ImageTarget::targetName,
            "The picture's name in build.json's targets (its image and printed width).")
        .names_build_target("targetName");
    f.event("found", &ImageTarget::found,
            "The picture became tracked (after a few good frames). No arguments.")
        .event("lost", &ImageTarget::lost,
               "The picture stopped being tracked, or tracking was paused; also once at the "
               "first status of a picture not in view. No arguments.");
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

bool hidden_by_tracking(const Object& object) {
    return TrackingVisibility(object.scene()).hidden(object);
}

namespace {

// An object whose first ImageTarget (the one a lookup finds) is tracked
// decides for its subtree, down to the next such object.
struct Decider {
    const Object* object;
    bool hidden;  // its target's pose is not trusted
};

bool decides(const std::vector<Decider>& deciders, const Object& o) {
    return std::any_of(deciders.begin(), deciders.end(),
                       [&o](const Decider& d) { return d.object == &o; });
}

// `from` and its subtree, but not the subtrees other deciders decide.
void list_subtree(const Object& from, const std::vector<Decider>& deciders,
                  std::vector<const Object*>& out) {
    out.push_back(&from);
    for (std::size_t i = 0; i < from.child_count(); ++i)
        if (const Object& c = from.child(i); !decides(deciders, c)) list_subtree(c, deciders, out);
}

}  // namespace

// Only registered targets are ever tracked: the session sets the status of
// those alone.
TrackingVisibility::TrackingVisibility(const Scene& scene) {
    ArSession& ar = Runtime::of(scene).ar();
    std::vector<Decider> deciders;
    for (const ImageTarget* t : ar.targets()) {
        if (t->status() != ImageTarget::Status::Tracked || !t->attached()) continue;
        const Object& o = t->object();
        if (o.get_component<ImageTarget>() == t)
            deciders.push_back({&o, !ar.pose_trusted(ar.target_id(*t))});
    }
    for (const Decider& d : deciders)
        if (d.hidden) list_subtree(*d.object, deciders, hidden_);
    std::sort(hidden_.begin(), hidden_.end(), std::less<>());
}

bool TrackingVisibility::listed(const Object& object) const {
    return std::binary_search(hidden_.begin(), hidden_.end(), &object, std::less<>());
}

namespace {

// The event source's own reaction, before anyone hears the event: every
// renderer on the target's object and below it, inactive ones included, is
// switched on when the target is tracked and off when it is not, so nothing
// below a lost target is drawn at a pose that no longer holds. Handlers of
// the event run after it and may switch renderers of their own again.
void switch_rendering(ImageTarget& target, bool on) {
    std::vector<Renderer*> renderers;
    target.object().get_components(renderers, true, true);
    for (Renderer* r : renderers)
        r->set_enabled(on);
}

}  // namespace

TargetId ArSession::target_id(std::string_view target) {
    for (std::size_t i = 0; i < states_.size(); ++i)
        if (states_[i].name == target) return static_cast<TargetId>(i);
    states_.push_back(TargetState{std::string(target)});
    return static_cast<TargetId>(states_.size() - 1);
}

TargetId ArSession::target_id(const ImageTarget& t) {
    if (!t.has_id_ || t.id_name_ != t.targetName) {
        t.target_id_ = target_id(t.targetName);
        t.id_name_ = t.targetName;
        t.has_id_ = true;
    }
    return t.target_id_;
}

bool ArSession::in_view(std::string_view target) const {
    for (const TargetState& s : states_)
        if (s.name == target) return s.in_view;
    return false;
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
            next = in_view(target_id(*t)) ? Status::Tracked : Status::NotTracked;
        } else if (t->status_ == Status::Tracked) {
            next = Status::NotTracked;  // paused: nothing stays tracked
        }
        if (next == t->status_) continue;
        t->status_ = next;
        switch_rendering(*t, next == Status::Tracked);
        if (next == Status::Tracked) {
            t->found.raise();
        } else {
            t->lost.raise();
        }
    }
}

}  // namespace host
