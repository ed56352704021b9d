#include "app/run/preview_print.hpp"

#include <array>

#include <fmt/format.h>

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

namespace app {

namespace {

// Nearer than this a corner would be drawn with a near-singular warp.
constexpr double kNearestCornerM = 0.01;

}  // namespace

std::optional<cv::Mat> virtual_print(const PrintedPicture& print, const tracking::Pose& pose,
                                     const cv::Matx33d& intrinsics, cv::Size frame,
                                     std::string& problem) {
    const cv::Mat& picture = print.picture;
    const double w = print.width_m / 2.0;
    const double h = print.width_m * picture.rows / picture.cols / 2.0;
    // The target's axes: x right, y toward the bottom edge, z into the picture.
    const std::array<cv::Point3d, 4> corners = {cv::Point3d(-w, -h, 0), cv::Point3d(w, -h, 0),
                                                cv::Point3d(w, h, 0), cv::Point3d(-w, h, 0)};
    cv::Matx33d rotation;
    cv::Rodrigues(pose.rvec, rotation);
    std::array<cv::Point2f, 4> drawn;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const cv::Vec3d at =
            rotation * cv::Vec3d(corners[i].x, corners[i].y, corners[i].z) + pose.tvec;
        if (at[2] < kNearestCornerM) {
            problem = fmt::format(
                "the print would reach behind the camera at that pose (a corner {:.3f} m in "
                "front of it): move it farther away or tilt it less",
                at[2]);
            return std::nullopt;
        }
        // The intrinsics put pixel edges at whole numbers, OpenCV's warp
        // puts pixel centres there: half a pixel apart.
        const cv::Vec3d seen = intrinsics * at;
        drawn[i] = cv::Point2f(static_cast<float>(seen[0] / seen[2] - 0.5),
                               static_cast<float>(seen[1] / seen[2] - 0.5));
    }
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
