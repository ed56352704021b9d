#pragma once
// The camera picture of `render --preview`: the target's picture printed at
// its build width and held at a pose, drawn through the intrinsics the
// renderer's camera has (camera_matching_renderer), on a plain grey
// background. Content the runtime places at the same pose is then drawn
// exactly over the print.

#include <optional>
#include <string>

#include <opencv2/core.hpp>

#include "tracking/camera.hpp"

namespace app {

// What the preview prints: the picture (BGR or grey, as read) and its
// printed width; the height follows the picture's aspect.
struct PrintedPicture {
    cv::Mat picture;
    double width_m = 0.0;
};

// The grey around the print, as RGB.
inline const cv::Scalar kPreviewBackground(128, 128, 128);

// How far in front of the camera the print's nearest corner is at `pose`,
// in metres (negative: behind it).
double nearest_corner(const PrintedPicture& print, const tracking::Pose& pose);

// Why the print cannot be held at `pose`, or empty: a corner of it would be
// at or behind the camera (too close for that tilt).
std::string pose_refusal(const PrintedPicture& print, const tracking::Pose& pose);

// An RGB frame of `frame` size; nothing with `problem` set when the pose is
// refused.
std::optional<cv::Mat> virtual_print(const PrintedPicture& print, const tracking::Pose& pose,
                                     const cv::Matx33d& intrinsics, cv::Size frame,
                                     std::string& problem);

}  // namespace app
