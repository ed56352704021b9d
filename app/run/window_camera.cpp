/*
 * Opens a clip or a device as a frame source and decides, after a frame, whether the window goes
 * on. A clip takes precedence over a device when the choice has both.
 */
#include "app/run/window_camera.hpp"

#include <fmt/format.h>

namespace app {

namespace {

tracking::FrameSource open_source(const CameraChoice& choice) {
    if (choice.clip) return tracking::FrameSource::open_video(*choice.clip);
    return tracking::FrameSource::open_camera(choice.device.value_or(0));
}

}  // namespace

// The source is opened before any member is built, so a failure throws without leaving a half-made
// camera.
WindowCamera::WindowCamera(const CameraChoice& choice)
    : WindowCamera(choice, open_source(choice)) {}

WindowCamera::WindowCamera(const CameraChoice& choice, tracking::FrameSource source)
    : choice_(choice),
      name_(choice.clip ? choice.clip->string()
                        : "camera " + std::to_string(choice.device.value_or(0))),
      frames_(std::move(source)) {}

WindowCamera::After WindowCamera::after_frame(double time, std::ostream& err) {
    if (!frames_.ended()) return After::GoOn;
    // The index counts from zero: index 89 means 90 pictures, or 3.00 s at a frame time of 1/30 s.
    const std::int64_t shown = frames_.index() + 1;
    if (!choice_.clip) {
        err << "error: " << name_ << " stopped delivering pictures after " << shown
            << " frames; closing the window\n";
        return After::Stopped;
    }
    const std::string end = fmt::format("the clip {} ended after {} frames ({:.2f} s)", name_,
                                        shown, static_cast<double>(shown) * frames_.frame_time());
    if (!choice_.loop) {
        err << "note: " << end << "; closing the window (--loop plays it again)\n";
        return After::Ended;
    }
    err << "note: " << end << "; playing it again from its start (--loop)\n";
    // Looping opens the clip afresh and ties its first picture to the time the next frame is due,
    // so the run's clock need not go back.
    frames_.start_again(open_source(choice_), time);
    return After::GoOn;
}

}  // namespace app
