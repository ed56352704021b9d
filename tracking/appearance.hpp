#pragma once
// Does the frame look like the picture where a homography puts it?
//
// Features and KLT points can agree on a wrong place: points that slid
// along an occluder's edge, a fit to a turn of a near-symmetric picture,
// a track that drifted off a small picture. The frame is warped into a
// small copy of the target by the homography and compared with the
// target's own copy, cell by cell of a grid, by zero-mean normalised
// correlation (so gain and exposure do not count). The score is the share
// of the target's textured cells that correlate: a picture half covered
// keeps about half of them, a quad a fifth of the picture's size off keeps
// almost none.

#include <vector>

#include <opencv2/core.hpp>

#include "tracking/target_model.hpp"

namespace tracking {

class AppearanceCheck {
public:
    explicit AppearanceCheck(const std::vector<TargetModel>& models);

    // The share (0..1) of target `t`'s textured cells that the frame's
    // pixels under `h` (model pixels -> frame pixels) correlate with; 1 for
    // a target with too few textured cells to tell.
    double agreement(std::size_t t, const cv::Mat& frame_grey, const cv::Matx33d& h);

private:
    struct Thumb {
        cv::Mat image;                // CV_32F, the target at kThumbSide
        std::vector<cv::Rect> cells;  // its textured cells
    };
    const Thumb& thumb(std::size_t t);

    const std::vector<TargetModel>& models_;
    std::vector<Thumb> thumbs_;  // per target; empty until first used
    cv::Mat warped_, small_;     // reused from call to call
};

}  // namespace tracking
