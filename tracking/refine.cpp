#include "tracking/refine.hpp"

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>

#include "tracking/quad.hpp"

namespace tracking {

namespace {

constexpr int kMinPoints = 10;
constexpr int kWindow = 15;

// The warped frame with the model's mean and contrast, so KLT's brightness
// constancy holds under a lighting change.
cv::Mat warped_like_model(const TargetModel& model, const cv::Mat& frame, const cv::Matx33d& h) {
    cv::Mat warped, valid;
    cv::warpPerspective(frame, warped, h, model.image.size(),
                        cv::INTER_LINEAR | cv::WARP_INVERSE_MAP, cv::BORDER_CONSTANT, 0);
    cv::warpPerspective(cv::Mat(frame.size(), CV_8U, cv::Scalar(255)), valid, h, model.image.size(),
                        cv::INTER_NEAREST | cv::WARP_INVERSE_MAP, cv::BORDER_CONSTANT, 0);
    cv::Scalar wm, ws, mm, ms;
    cv::meanStdDev(warped, wm, ws, valid);
    cv::meanStdDev(model.image, mm, ms, valid);
    if (ws[0] < 1.0) return warped;
    const double gain = ms[0] / ws[0];
    cv::Mat out;
    warped.convertTo(out, CV_8U, gain, mm[0] - gain * wm[0]);
    return out;
}

}  // namespace

std::optional<cv::Matx33d> refine_homography(const TargetModel& model, const cv::Mat& frame_grey,
                                             const cv::Matx33d& h, int rounds) {
    cv::Matx33d current = h;
    const cv::Rect inside(kWindow, kWindow, frame_grey.cols - 2 * kWindow,
                          frame_grey.rows - 2 * kWindow);
    bool improved = false;
    for (int round = 0; round < rounds; ++round) {
        std::vector<cv::Point2f> from;
        for (const auto& p : model.track_points)
            if (inside.contains(project(current, p))) from.push_back(p);
        if (static_cast<int>(from.size()) < kMinPoints) break;
        const cv::Mat warped = warped_like_model(model, frame_grey, current);
        std::vector<cv::Point2f> to;
        std::vector<unsigned char> status;
        std::vector<float> err;
        cv::calcOpticalFlowPyrLK(model.image, warped, from, to, status, err,
                                 cv::Size(kWindow, kWindow), 2);
        std::vector<cv::Point2f> src, dst;
        for (std::size_t i = 0; i < from.size(); ++i) {
            if (!status[i]) continue;
            src.push_back(from[i]);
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
