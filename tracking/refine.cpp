#include "tracking/refine.hpp"

#include <algorithm>

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>

#include "tracking/quad.hpp"
#include "tracking/smear.hpp"

namespace tracking {

namespace {

constexpr int kMinPoints = 10;
constexpr int kWindow = 15;
constexpr int kLevels = 2;  // pyramid levels above the base
const cv::Size kWindowSize(kWindow, kWindow);

// A detection's homography is a few pixels off: two rounds. A tracked one
// is within a pixel or two: one round. Both keep the wide window and the
// pyramid: at full resolution only, or with an 11 x 11 window, the points
// under a hand covering half the picture stay near their places and pull
// the fit 5 to 13 px off.
int rounds_for(RefineFrom from) {
    return from == RefineFrom::Detection ? 2 : 1;
}

bool inside(const Quad& q, cv::Size frame) {
    for (const auto& p : q)
        if (p.x < 0 || p.y < 0 || p.x > float(frame.width - 1) || p.y > float(frame.height - 1))
            return false;
    return true;
}

constexpr float kMismatchFactor = 2.5f;
constexpr float kMinMismatch = 4.0f;  // KLT's mean absolute difference per pixel

}  // namespace

// A point whose window no longer looks like it did (a hand or an object
// moving over it) leaves a mismatch well above the others'; such points can
// move together with the occluder's edge, where RANSAC would keep them.
float mismatch_limit(const std::vector<float>& err, const std::vector<unsigned char>& status) {
    std::vector<float> kept;
    for (std::size_t i = 0; i < err.size(); ++i)
        if (status[i]) kept.push_back(err[i]);
    if (kept.empty()) return 0;
    const auto mid = kept.begin() + std::ptrdiff_t(kept.size() / 2);
    std::nth_element(kept.begin(), mid, kept.end());
    return std::max(kMinMismatch, kMismatchFactor * *mid);
}

Refiner::Refiner(const std::vector<TargetModel>& models)
    : models_(models), model_pyramids_(models.size()) {}

const std::vector<cv::Mat>& Refiner::model_pyramid(std::size_t t) {
    auto& pyramid = model_pyramids_[t];
    if (pyramid.empty())
        cv::buildOpticalFlowPyramid(models_[t].image, pyramid, kWindowSize, kLevels);
    return pyramid;
}

// A frame smeared by motion is compared with the model smeared the same
// way: KLT from the sharp model pulls the points along the smear.
const std::vector<cv::Mat>& Refiner::reference_pyramid(std::size_t t, const cv::Mat& mask,
                                                       const cv::Matx33d& h) {
    const TargetModel& model = models_[t];
    const double seen = mean_side(project(h, model.corners())) / mean_side(model.corners()) *
                        std::max(model.image.cols, model.image.rows);
    const auto s = estimate_smear(model.image, warped_, mask, seen);
    if (!s) return model_pyramid(t);
    smear(model.image, *s, smeared_);
    cv::buildOpticalFlowPyramid(smeared_, smeared_pyramid_, kWindowSize, kLevels);
    return smeared_pyramid_;
}

std::optional<cv::Matx33d> Refiner::refine(std::size_t t, const cv::Mat& frame_grey,
                                           const cv::Matx33d& h, RefineFrom from) {
    const TargetModel& model = models_[t];
    cv::Matx33d current = h;
    const cv::Rect usable(kWindow, kWindow, frame_grey.cols - 2 * kWindow,
                          frame_grey.rows - 2 * kWindow);
    bool improved = false;
    for (int round = 0; round < rounds_for(from); ++round) {
        std::vector<cv::Point2f> from_points;
        for (const auto& p : model.track_points)
            if (usable.contains(project(current, p))) from_points.push_back(p);
        if (static_cast<int>(from_points.size()) < kMinPoints) break;
        cv::warpPerspective(frame_grey, warped_, current, model.image.size(),
                            cv::INTER_LINEAR | cv::WARP_INVERSE_MAP, cv::BORDER_CONSTANT, 0);
        // The warped frame gets the model's mean and contrast, so KLT's
        // brightness constancy holds under a lighting change. Only the part
        // of the model that lies in the frame counts; the mask is needed
        // only when some of it does not.
        cv::Mat mask;
        if (!inside(project(current, model.corners()), frame_grey.size())) {
            cv::warpPerspective(cv::Mat(frame_grey.size(), CV_8U, cv::Scalar(255)), valid_, current,
                                model.image.size(), cv::INTER_NEAREST | cv::WARP_INVERSE_MAP,
                                cv::BORDER_CONSTANT, 0);
            mask = valid_;
        }
        cv::Scalar wm, ws, mm, ms;
        cv::meanStdDev(warped_, wm, ws, mask);
        cv::meanStdDev(model.image, mm, ms, mask);
        if (ws[0] >= 1.0) {
            const double gain = ms[0] / ws[0];
            warped_.convertTo(warped_, CV_8U, gain, mm[0] - gain * wm[0]);
        }
        cv::buildOpticalFlowPyramid(warped_, warped_pyramid_, kWindowSize, kLevels, true,
                                    cv::BORDER_REFLECT_101, cv::BORDER_CONSTANT, false);
        const std::vector<cv::Mat>& reference = reference_pyramid(t, mask, current);
        std::vector<cv::Point2f> to;
        std::vector<unsigned char> status;
        std::vector<float> err;
        cv::calcOpticalFlowPyrLK(reference, warped_pyramid_, from_points, to, status, err,
                                 kWindowSize, kLevels);
        std::vector<cv::Point2f> src, dst;
        const float worst = mismatch_limit(err, status);
        for (std::size_t i = 0; i < from_points.size(); ++i) {
            if (!status[i] || err[i] > worst) continue;
            src.push_back(from_points[i]);
            dst.push_back(project(current, to[i]));
        }
        if (static_cast<int>(src.size()) < kMinPoints) break;
        std::vector<unsigned char> inliers;
        const cv::Mat fit = cv::findHomography(src, dst, cv::RANSAC, 2.0, inliers, 500, 0.995);
        if (fit.empty() || cv::countNonZero(inliers) < kMinPoints) break;
        current = cv::Matx33d(fit);
        improved = true;
    }
    if (!improved) return std::nullopt;
    return current;
}

}  // namespace tracking
