#pragma once
// The AR tracking layer as the components see it: a tracking behaviour on
// the AR camera, and one event source per image target.
//
// The tracker (or a session script) says which targets are in view; the
// session turns that into found and lost events once per frame, in the
// event phase. Tracking runs only while a tracking behaviour is active and
// enabled: while it is paused no target is found, and targets that were
// tracked are reported lost. The first status of a target that is not in
// view is reported as lost, once, before any found.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/component.hpp"
#include "host/event.hpp"
#include "host/fwd.hpp"

namespace host {

// A target name as the session knows it; the same name has the same id for
// the whole run.
using TargetId = std::uint32_t;

class TrackingBehaviour final : public Component {
public:
    ~TrackingBehaviour() override;
    static void describe(Fields<TrackingBehaviour>& f);

private:
    void on_create() override;
    void on_destroy() override;
};

class ImageTarget final : public Component {
public:
    std::string targetName;  // the target's name in the build's target list

    // Raised by the AR session only.
    Event<ArSession> found;
    Event<ArSession> lost;

    ~ImageTarget() override;

    enum class Status { Unknown, Tracked, NotTracked };
    Status status() const { return status_; }

    static void describe(Fields<ImageTarget>& f);

private:
    friend class ArSession;
    void on_create() override;
    void on_destroy() override;
    Status status_ = Status::Unknown;
    // targetName's id, and the name it was taken for: a frame compares the
    // name once instead of searching the session's names for it.
    mutable TargetId target_id_ = 0;
    mutable std::string id_name_;
    mutable bool has_id_ = false;
};

// True when `object` is at or below a found target whose pose is not
// trusted this frame: the renderer leaves it out, so content is never drawn
// at a place the tracker no longer vouches for. Whether it is active, and
// every hook and routine, is untouched. The nearest ancestor (or the object
// itself) whose first ImageTarget is tracked decides.
bool hidden_by_tracking(const Object& object);

// hidden_by_tracking for every object of one frame of `scene`, resolved
// once: the session's tracked targets are looked at when it is made, and
// the subtree of each whose pose is in doubt is walked once, down to any
// tracked target below it, which decides for its own. With no such target
// (nearly every frame) nothing is hidden and nothing is walked. Made
// afresh for each frame, it holds nothing that reparenting, enabling or
// disabling could leave stale.
class TrackingVisibility {
public:
    explicit TrackingVisibility(const Scene& scene);
    bool hidden(const Object& object) const { return !hidden_.empty() && listed(object); }

private:
    bool listed(const Object& object) const;
    std::vector<const Object*> hidden_;  // sorted by address
};

class ArSession {
public:
    // The id of a target name, made on first use.
    TargetId target_id(std::string_view target);
    // The id of the name `t` has now.
    TargetId target_id(const ImageTarget& t);

    // Whether the target is in the camera's view.
    void set_in_view(TargetId target, bool in_view) { states_[target].in_view = in_view; }
    void set_in_view(std::string_view target, bool in_view) {
        set_in_view(target_id(target), in_view);
    }
    bool in_view(TargetId target) const { return states_[target].in_view; }
    bool in_view(std::string_view target) const;
    // Whether the tracker vouches for the pose at which a found target's
    // objects stand this frame; true unless a tracker says otherwise (a
    // session script's found has no pose to doubt).
    void set_pose_trusted(TargetId target, bool trusted) { states_[target].trusted = trusted; }
    void set_pose_trusted(std::string_view target, bool trusted) {
        set_pose_trusted(target_id(target), trusted);
    }
    bool pose_trusted(TargetId target) const { return states_[target].trusted; }
    // Whether any tracking behaviour is running.
    bool tracking() const;
    // Turns the view and tracking state into found/lost events.
    void update();

    void add(TrackingBehaviour& t) { trackers_.push_back(&t); }
    void remove(TrackingBehaviour& t) { std::erase(trackers_, &t); }
    void add(ImageTarget& t) { targets_.push_back(&t); }
    void remove(ImageTarget& t) { std::erase(targets_, &t); }
    std::size_t target_count() const { return targets_.size(); }
    const std::vector<ImageTarget*>& targets() const { return targets_; }

private:
    struct TargetState {
        std::string name;
        bool in_view = false;
        bool trusted = true;
    };
    // A handful of targets: a flat vector, searched only when a name is new
    // to a caller.
    std::vector<TargetState> states_;
    std::vector<TrackingBehaviour*> trackers_;
    std::vector<ImageTarget*> targets_;
};

}  // namespace host
