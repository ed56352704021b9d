#pragma once
// The camera of `render --preview`: one target, found on frame 0 and held
// at one pose for the whole run, seen as a print on a grey background. It
// is the run's drawing (scripted_run.hpp), around the GL drawing that
// draws the frames.
//
// In frame 0, before its event phase, once the preview's scene is up: the
// shell is put where its skip button puts it (preview_shell.hpp), every
// tracking behaviour of the scene is enabled, the target's ImageTargets are
// made active (with the objects above them), and the print is drawn
// through the intrinsics of the scene's first active camera (its vertical
// field of view, the picture's aspect). Frame 0's event phase then reports
// the target found, its content is active for that whole frame, and the
// content placed at the pose is drawn over the print. A distance left to
// the default keeps the whole print beyond the camera's near clip plane,
// farther than half the frame's width when that is too near (a landscape
// frame); one given that comes nearer is logged as a warning. Before every
// later frame the target is kept in view, its pose trusted and its objects
// placed at the pose, as a tracker seeing a still print would. Content that
// pauses tracking still loses the target, as on a phone.

#include <functional>
#include <string>

#include <opencv2/core.hpp>

#include "app/run/gl_drawing.hpp"
#include "app/run/preview_pose.hpp"
#include "app/run/preview_print.hpp"
#include "host/registry.hpp"
#include "host/renderer.hpp"
#include "host/runtime.hpp"

namespace app {

struct PreviewRequest {
    std::string target;
    PrintedPicture print;
    PreviewPose pose;
};

class PreviewCamera final : public FrameDrawing {
public:
    // Draws `run`'s frames through `gl` from now on; both outlive the
    // camera. `frame`: the size of the pictures `gl` draws. `found(text)`
    // hears "found TARGET" in the frame the preview reports it.
    PreviewCamera(ScriptedRun& run, GlDrawing& gl, const host::TypeRegistry& registry,
                  PreviewRequest request, cv::Size frame,
                  std::function<void(const std::string&)> found = {});

    void prepare(double time, StageTimes& times) override;
    std::shared_ptr<const render::Picture> draw(StageTimes& times) override;

private:
    void begin();
    // The pose and the print's picture, through `camera`'s intrinsics.
    void hold_print(const host::Camera* camera);
    void hold_target();

    host::Runtime& runtime_;
    GlDrawing& gl_;
    const host::TypeRegistry& registry_;
    PreviewRequest request_;
    cv::Size frame_;
    std::function<void(const std::string&)> found_;
    tracking::Pose pose_;
    cv::Mat picture_;  // RGB, empty until frame 0 has drawn it
    bool posted_begin_ = false;
    bool shown_ = false;  // the picture went to the GL drawing
};

}  // namespace app
