#pragma once
// Feeds tracker results into a runtime's AR session.
//
// Call `submit` between frames, before `Runtime::step()`: the statuses it
// sets become found and lost events in that step's event phase, before any
// every-frame hook, so content shown on a found is active for the whole
// frame in which the picture was recognised. The tracker runs only while
// the AR camera's tracking behaviour is enabled and active; while it is
// not, the tracker is reset and no target is in view (so none is found,
// and a target found before is lost). A found target's scene objects (every
// ImageTarget of that name) are placed relative to the AR camera by the
// pose of the frame; between frames in which the target is located they
// keep their last placement.
//
// Axes: the host's are x right, y up, z forward; the camera's optical axes
// are x right, y down, z forward, so a pose is mirrored in y on the way in.
// A target's object then has its origin at the picture's centre, x toward
// its right edge, y toward its top edge and z into the picture, in metres.
//
// Only trusted quads place a target (PoseGate, pose_gate.hpp): in a frame in
// which a found target is not located, or its quad is not trusted, its
// objects keep their last trusted placement and are not drawn
// (host::hidden_by_tracking); found and lost keep their frames.

#include <opencv2/core.hpp>

#include "host/host.hpp"
#include "tracking/pose_gate.hpp"
#include "tracking/tracker.hpp"

namespace tracking {

class RuntimeFeed {
public:
    RuntimeFeed(host::Runtime& runtime, Tracker& tracker)
        : runtime_(runtime), tracker_(tracker), gates_(tracker.models().size()) {}

    void submit(const cv::Mat& frame, double dt);

private:
    void clear_all();

    host::Runtime& runtime_;
    Tracker& tracker_;
    std::vector<PoseGate> gates_;  // per target, in the tracker's order
    bool was_running_ = false;
};

// Places every ImageTarget object of `target` in the active scene at `pose`
// relative to the first active, enabled tracking behaviour's object; does
// nothing while there is none.
void place_target(host::Runtime& runtime, std::string_view target, const Pose& pose);

// The pose as a host rotation and position relative to the camera.
host::Quat host_rotation(const Pose& pose);
host::Vec3 host_position(const Pose& pose);

}  // namespace tracking
