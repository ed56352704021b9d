#pragma once
// The camera of a run: frames of a recorded clip, given to the renderer as
// the camera image and to the tracker feed, on the run's clock (see the
// frame rule in app/cli/demo_command.hpp); or a live camera's pictures, one
// new picture for each frame, whatever its time.

#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

#include <opencv2/core.hpp>

#include "tracking/camera.hpp"
#include "tracking/frame_source.hpp"

namespace app {

// The tracker's intrinsics for frames of `frame` size, matched to the
// renderer's camera, whose field of view is vertical (60 degrees unless the
// scene says otherwise) while the tracker's is horizontal: with both the
// same, content placed at a tracked pose is drawn over its picture when
// the camera image fills the output exactly (same aspect). A 60 degree
// vertical view over a 360x640 portrait frame is 2 atan(tan 30 deg x 9/16)
// = 36.0 degrees across.
inline tracking::Camera camera_matching_renderer(cv::Size frame, double vertical_fov_deg = 60.0) {
    if (frame.width <= 0 || frame.height <= 0) return tracking::Camera::from_fov();
    const double half = vertical_fov_deg * CV_PI / 360.0;
    const double across = 2.0 * std::atan(std::tan(half) * frame.width / frame.height);
    return tracking::Camera::from_fov(across * 180.0 / CV_PI);
}

class ClipCamera {
public:
    explicit ClipCamera(tracking::FrameSource source) : source_(std::move(source)) {}

    // Moves to the clip frame shown at `time` (a live camera: to its next
    // picture); true when that is a new frame (then `picture()` is it, BGR). A frame the source
    // could not decode is passed on empty, with `problem` set, so the tracker counts it as a miss;
    // a clip that ends short of its count sets `problem` too.
    bool advance_to(double time, std::string& problem) {
        const auto wanted =
            source_.live()
                ? index_ + 1
                : static_cast<std::int64_t>(std::floor((time - origin_) * source_.fps() + 1e-6));
        bool moved = false;
        while (!ended_ && index_ < wanted) {
            cv::Mat next;
            std::string why;
            if (!source_.next(next, why)) {
                ended_ = true;
                problem = why;  // a clip that ends short of its count says so
                break;
            }
            ++index_;
            picture_ = next;
            problem = why;
            moved = true;
        }
        if (moved && source_.live()) time_picture();
        return moved;
    }
    // The clip goes on from its next frame at `time` of a new clock (the
    // content reloaded into the window): frame index()+1 is due then.
    void rebase(double time) { origin_ = time - static_cast<double>(index_ + 1) * frame_time(); }
    // Plays `source` from its first frame at `time` (a clip played again).
    void start_again(tracking::FrameSource source, double time) {
        source_ = std::move(source);
        index_ = -1;
        ended_ = false;
        rebase(time);
    }
    const cv::Mat& picture() const { return picture_; }
    // True once a frame past the clip's last was asked for (a live camera:
    // once it stopped delivering).
    bool ended() const { return ended_; }
    std::int64_t index() const { return index_; }
    double frame_time() const { return 1.0 / source_.fps(); }
    // How long the picture follows the one before: a clip's frame time; a
    // live camera's, as it came (what the tracker's smoothing needs), its
    // claimed frame time for its first picture.
    double picture_interval() const { return interval_ > 0.0 ? interval_ : frame_time(); }
    bool live() const { return source_.live(); }
    int count() const { return source_.count(); }
    int decoded() const { return source_.decoded(); }
    cv::Size frame_size() const { return source_.frame_size(); }

private:
    void time_picture() {
        const auto now = std::chrono::steady_clock::now();
        if (last_picture_ != std::chrono::steady_clock::time_point{})
            interval_ = std::chrono::duration<double>(now - last_picture_).count();
        last_picture_ = now;
    }

    tracking::FrameSource source_;
    cv::Mat picture_;
    std::int64_t index_ = -1;
    bool ended_ = false;
    double origin_ = 0.0;                                   // the time of the clip's frame 0
    std::chrono::steady_clock::time_point last_picture_{};  // a live camera's last
    double interval_ = 0.0;  // a live camera's last picture after the one before; 0: none
};

}  // namespace app
