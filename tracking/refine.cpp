#include "tracking/refine.hpp"

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>

#include "tracking/quad.hpp"

namespace tracking {

namespace {

constexpr int kMinPoints = 10;
// A detection's error needs the wider window and the pyramid; a tracked
// homography's, a pixel or two, does not.
constexpr int kDetectionWindow = 15;
constexpr int kDetectionLevels = 2;  // levels above the base
constexpr int kTrackingWindow = 11;
// Points this close to the frame's border are not followed.
constexpr int kBorder = kDetectionWindow;

struct Pass {
    int rounds;
    int max_level;
    cv::Size window;
};

Pass pass_for(RefineFrom from) {
    return from == RefineFrom::Detection
               ? Pass{2, kDetectionLevels, {kDetectionWindow, kDetectionWindow}}
               : Pass{1, 0, {kTrackingWindow, kTrackingWindow}};
}

bool inside(const Quad& q, cv::Size frame) {
    for (const auto& p : q)
        if (p.x < 0 || p.y < 0 || p.x > float(frame.width - 1) || p.y > float(frame.height - 1))
            return false;
    return true;
}

}  // namespace

Refiner::Refiner(const std::vector<TargetModel>& models)
    : models_(models), model_pyramids_(models.size()) {}

const std::vector<cv::Mat>& Refiner::model_pyramid(std::size_t t) {
    auto& pyramid = model_pyramids_[t];
    if (pyramid.empty())
        cv::buildOpticalFlowPyramid(models_[t].image, pyramid,
                                    cv::Size(kDetectionWindow, kDetectionWindow), kDetectionLevels);
    return pyramid;
}

std::optional<cv::Matx33d> Refiner::refine(std::size_t t, const cv::Mat& frame_grey,
                                           const cv::Matx33d& h, RefineFrom from) {
    const TargetModel& model = models_[t];
    const Pass pass = pass_for(from);
    cv::Matx33d current = h;
    const cv::Rect usable(kBorder, kBorder, frame_grey.cols - 2 * kBorder,
                          frame_grey.rows - 2 * kBorder);
    bool improved = false;
    for (int round = 0; round < pass.rounds; ++round) {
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
        cv::buildOpticalFlowPyramid(warped_, warped_pyramid_, pass.window, pass.max_level, true,
                                    cv::BORDER_REFLECT_101, cv::BORDER_CONSTANT, false);
        std::vector<cv::Point2f> to;
        std::vector<unsigned char> status;
        std::vector<float> err;
        cv::calcOpticalFlowPyrLK(model_pyramid(t), warped_pyramid_, from_points, to, status, err,
                                 pass.window, pass.max_level);
        std::vector<cv::Point2f> src, dst;
        for (std::size_t i = 0; i < from_points.size(); ++i) {
            if (!status[i]) continue;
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
