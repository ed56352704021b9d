#pragma once
// The camera of a headless run: frames of a recorded clip, given to the
// renderer as the camera image and to the tracker feed, on the fixed clock
// (see the frame rule in app/pipeline.hpp).

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

#include <opencv2/core.hpp>

#include "tracking/frame_source.hpp"

namespace app {

class ClipCamera {
public:
    explicit ClipCamera(tracking::FrameSource source) : source_(std::move(source)) {}

    // Moves to the clip frame shown at `time`; true when that is a new
    // frame (then `picture()` is it, BGR). A frame the source could not
    // decode is passed on empty, with `problem` set, so the tracker counts
    // it as a miss.
    bool advance_to(double time, std::string& problem) {
        const auto wanted = static_cast<std::int64_t>(std::floor(time * source_.fps() + 1e-6));
        bool moved = false;
        while (!ended_ && index_ < wanted) {
            cv::Mat next;
            std::string why;
            if (!source_.next(next, why)) {
                ended_ = true;
                break;
            }
            ++index_;
            picture_ = next;
            problem = why;
            moved = true;
        }
        return moved;
    }
    const cv::Mat& picture() const { return picture_; }
    std::int64_t index() const { return index_; }
    double frame_time() const { return 1.0 / source_.fps(); }
    int count() const { return source_.count(); }

private:
    tracking::FrameSource source_;
    cv::Mat picture_;
    std::int64_t index_ = -1;
    bool ended_ = false;
};

}  // namespace app
