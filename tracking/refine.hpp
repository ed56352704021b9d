#pragma once
// Sub-pixel refinement of a target's homography.
//
// ORB keypoints come from coarse pyramid levels, so a homography fitted to
// them is off by a few pixels. Refinement warps the frame back into the
// target's model pixels with the current homography, matches the
// brightness of the two, follows the target's corner points from the model
// into the warped frame with KLT, and refits the homography to where they
// landed. Two rounds bring the error under a pixel on sharp images.

#include <optional>

#include <opencv2/core.hpp>

#include "tracking/target_model.hpp"

namespace tracking {

// `h` maps model pixels to frame pixels. Returns the refined homography, or
// nothing when too few points could be followed (the caller keeps `h`).
std::optional<cv::Matx33d> refine_homography(const TargetModel& model, const cv::Mat& frame_grey,
                                             const cv::Matx33d& h, int rounds = 2);

}  // namespace tracking
