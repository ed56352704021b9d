#pragma once
// The window's camera: a live camera, or a clip played on the run's clock
// that closes the window at its end or, looped, plays again from its start.
// The camera outlives the content run on it, so a reload keeps it.

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "app/run/clip_camera.hpp"

namespace app {

struct CameraChoice {
    std::optional<int> device;  // a live camera (0 when no clip is given)
    std::optional<std::filesystem::path> clip;
    bool loop = false;  // play the clip again from its start when it ends
};

class WindowCamera {
public:
    // Throws tracking::TrackingError naming the device or the clip.
    explicit WindowCamera(const CameraChoice& choice);
    // The frames of `source`, opened already, as the camera `choice` names.
    WindowCamera(const CameraChoice& choice, tracking::FrameSource source);

    ClipCamera& frames() { return frames_; }
    cv::Size size() const { return frames_.frame_size(); }
    // The name used in messages: "camera 0" or the clip's path.
    const std::string& name() const { return name_; }

    enum class After { GoOn, Ended, Stopped };
    // After a frame whose next one is due at `time`: at the clip's end, says
    // so on `err` and ends (Ended) or starts the clip again at `time`; a
    // camera that stopped delivering is said and Stopped.
    After after_frame(double time, std::ostream& err);

private:
    CameraChoice choice_;
    std::string name_;
    ClipCamera frames_;
};

}  // namespace app
