#pragma once
// Sub-pixel refinement of a target's homography.
//
// ORB keypoints come from coarse pyramid levels, so a homography fitted to
// them is off by a few pixels. Refinement warps the frame back into the
// target's model pixels with the current homography, matches the
// brightness of the two, follows the target's corner points from the model
// into the warped frame with KLT, and refits the homography to where they
// landed. After a detection (a few pixels off) it runs two rounds; on a
// tracked target (within a pixel or two) one.
//
// Each target's model pyramid (with its derivatives) is built the first
// time that target is refined and kept: a target set of 1000 loads without
// building 1000 pyramids, and a tracked target pays for only the warped
// frame's.

#include <optional>
#include <vector>

#include <opencv2/core.hpp>

#include "tracking/target_model.hpp"

namespace tracking {

enum class RefineFrom {
    Detection,  // a few pixels off: two rounds
    Tracking,   // within a pixel or two: one round
};

// The KLT mismatch above which a followed point is dropped: 2.5 times the
// median of those followed, and at least 4 grey levels.
float mismatch_limit(const std::vector<float>& err, const std::vector<unsigned char>& status);

class Refiner {
public:
    explicit Refiner(const std::vector<TargetModel>& models);

    // `h` maps target `t`'s model pixels to frame pixels. Returns the refined
    // homography, or nothing when too few points could be followed (the
    // caller keeps `h`).
    std::optional<cv::Matx33d> refine(std::size_t t, const cv::Mat& frame_grey,
                                      const cv::Matx33d& h, RefineFrom from);

private:
    const std::vector<cv::Mat>& model_pyramid(std::size_t t);
    // What the warped frame (`warped_`, under `h`) is compared with: the
    // model's pyramid, or that of the model smeared as the frame is.
    const std::vector<cv::Mat>& reference_pyramid(std::size_t t, const cv::Mat& mask,
                                                  const cv::Matx33d& h);

    const std::vector<TargetModel>& models_;
    std::vector<std::vector<cv::Mat>> model_pyramids_;  // per target; empty until first used
    cv::Mat warped_, valid_;                            // reused from call to call
    std::vector<cv::Mat> warped_pyramid_;
    cv::Mat smeared_;  // the model smeared as the frame is, and its pyramid
    std::vector<cv::Mat> smeared_pyramid_;
};

}  // namespace tracking
