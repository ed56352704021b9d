#include "app/run/preview_print.hpp"

#include <algorithm>
#include <array>
#include <limits>

#include <fmt/format.h>

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

namespace app {

namespace {

// Nearer than this a corner would be drawn with a near-singular warp.
constexpr double kNearestCornerM = 0.01;

// The print's corners (top-left, top-right, bottom-right, bottom-left) in
// the camera's axes. The target's own: x right, y toward the bottom edge,
// z into the picture, origin at its centre.
std::array<cv::Vec3d, 4> corners_seen(const PrintedPicture& print, const tracking::Pose& pose) {
    const double w = print.width_m / 2.0;
    const double h = print.width_m * print.picture.rows / print.picture.cols / 2.0;
    cv::Matx33d rotation;
    cv::Rodrigues(pose.rvec, rotation);
    std::array<cv::Vec3d, 4> out;
    const std::array<cv::Vec3d, 4> own = {cv::Vec3d(-w, -h, 0), cv::Vec3d(w, -h, 0),
                                          cv::Vec3d(w, h, 0), cv::Vec3d(-w, h, 0)};
    for (std::size_t i = 0; i < own.size(); ++i)
        out[i] = rotation * own[i] + pose.tvec;
    return out;
}

}  // namespace

double nearest_corner(const PrintedPicture& print, const tracking::Pose& pose) {
    double nearest = std::numeric_limits<double>::infinity();
    for (const cv::Vec3d& corner : corners_seen(print, pose))
        nearest = std::min(nearest, corner[2]);
    return nearest;
}

std::string pose_refusal(const PrintedPicture& print, const tracking::Pose& pose) {
    const double nearest = nearest_corner(print, pose);
    if (nearest >= kNearestCornerM) return {};
    return fmt::format(
        "the print would reach behind the camera at that pose (a corner {:.3f} m in front of "
        "it): move it farther away or tilt it less",
        nearest);
}

std::optional<cv::Mat> virtual_print(const PrintedPicture& print, const tracking::Pose& pose,
                                     const cv::Matx33d& intrinsics, cv::Size frame,
                                     std::string& problem) {
    problem = pose_refusal(print, pose);
    if (!problem.empty()) return std::nullopt;
    const std::array<cv::Vec3d, 4> corners = corners_seen(print, pose);
    std::array<cv::Point2f, 4> drawn;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        // The intrinsics put pixel edges at whole numbers, OpenCV's warp
        // puts pixel centres there: half a pixel apart.
        const cv::Vec3d seen = intrinsics * corners[i];
        drawn[i] = cv::Point2f(static_cast<float>(seen[0] / seen[2] - 0.5),
                               static_cast<float>(seen[1] / seen[2] - 0.5));
    }
    const cv::Mat& picture = print.picture;
    const float right = static_cast<float>(picture.cols) - 0.5f;
    const float bottom = static_cast<float>(picture.rows) - 0.5f;
    const std::array<cv::Point2f, 4> source = {cv::Point2f(-0.5f, -0.5f), cv::Point2f(right, -0.5f),
                                               cv::Point2f(right, bottom),
                                               cv::Point2f(-0.5f, bottom)};
    const cv::Mat warp = cv::getPerspectiveTransform(source.data(), drawn.data());
    cv::Mat rgb;
    cv::cvtColor(picture, rgb, picture.channels() == 1 ? cv::COLOR_GRAY2RGB : cv::COLOR_BGR2RGB);
    cv::Mat out(frame, CV_8UC3, kPreviewBackground);
    cv::warpPerspective(rgb, out, warp, frame, cv::INTER_LINEAR, cv::BORDER_TRANSPARENT);
    return out;
}

}  // namespace app
