#pragma once
// The camera of `render --preview`: one target, found on frame 0 and held
// at one pose for the whole run, seen as a print on a grey background.
//
// begin() runs in frame 0 before its event phase, once the preview's scene
// is up: the shell is put where its skip button puts it (preview_shell.hpp),
// every tracking behaviour of the scene is enabled, and the print is drawn
// through the intrinsics of the scene's first active camera (its vertical
// field of view, the picture's aspect), so frame 0's event phase reports
// the target found, its content is active for that whole frame, and the
// content placed at the pose is drawn over the print. A distance left to
// the default keeps the whole print beyond the camera's near clip plane,
// farther than half the frame's width when that is too near (a landscape
// frame); one given that comes nearer is logged as a warning. before_frame(),
// before every later frame, keeps the target in view, its pose trusted and
// its objects placed at the pose, as a tracker seeing a still print would.
// Content that pauses tracking still loses the target, as on a phone.

#include <functional>
#include <optional>
#include <string>

#include <opencv2/core.hpp>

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

class PreviewCamera {
public:
    // `frame`: the size of the picture drawn. `found(text)` hears "found
    // TARGET" in the frame the preview reports it.
    PreviewCamera(host::Runtime& runtime, const host::TypeRegistry& registry,
                  PreviewRequest request, cv::Size frame,
                  std::function<void(const std::string&)> found = {});

    void begin();
    void before_frame();
    // The print as an RGB picture once begin() has drawn it, empty before.
    const cv::Mat& picture() const { return picture_; }

private:
    // The pose and the print's picture, through `camera`'s intrinsics.
    void hold_print(const host::Camera* camera);

    host::Runtime& runtime_;
    const host::TypeRegistry& registry_;
    PreviewRequest request_;
    cv::Size frame_;
    std::function<void(const std::string&)> found_;
    tracking::Pose pose_;
    cv::Mat picture_;
};

}  // namespace app
