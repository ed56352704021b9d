#pragma once
// A homography fitted to as many degrees of freedom as the points can fix.
//
// Points that cover only part of a picture (a hand over half of it, a
// picture half out of view) fix its perspective poorly: a full homography
// fitted to them swings the far, unseen corners by several pixels with
// every pixel of noise or bias on the points. How far is computed from the
// points themselves (the least-squares covariance of the projected
// corners). While it is too far, only an affine change of the last
// homography is fitted, or a similarity change when even that swings: the
// perspective the picture had while it was well seen is kept.

#include <optional>
#include <vector>

#include <opencv2/core.hpp>

namespace tracking {

struct PointFit {
    cv::Matx33d h;                       // model pixels -> frame pixels
    std::vector<unsigned char> inliers;  // per point
    bool held = false;                   // the prior's perspective was kept
    // The largest standard deviation of the full homography's corners per
    // pixel of noise on its inliers.
    double swing = 0;
};

// RANSAC fit of model points `from` to frame points `to` (`picture` is the
// model's size). When the full homography's corners swing too far and
// there is a `prior` (model -> frame, a homography whose perspective was
// well fixed before), the fit is redone as a change of the prior. Without
// one the full homography is kept: a detection's perspective is no better
// to hold than a poorly fixed one.
std::optional<PointFit> fit_by_spread(const std::vector<cv::Point2f>& from,
                                      const std::vector<cv::Point2f>& to,
                                      const std::optional<cv::Matx33d>& prior, cv::Size picture,
                                      double ransac_px, int iterations);

}  // namespace tracking
