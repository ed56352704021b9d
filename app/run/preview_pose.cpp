/*
 * Turns the text of a pose into checked angles and an optional distance, and those into the
 * rotation vector and translation the tracker uses. A distance left out stays empty through
 * parsing, and tracker_pose fills it with the default its caller passes. Angles stay in degrees
 * until tracker_pose.
 */
#include "app/run/preview_pose.hpp"

#include <charconv>
#include <cmath>
#include <vector>

#include <opencv2/calib3d.hpp>

namespace app {

namespace {

std::vector<std::string_view> split_commas(std::string_view text) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        // For the last part comma is npos, and npos - start is still at least the length left, so
        // substr takes the rest. Empty text gives one empty part.
        parts.push_back(text.substr(start, comma - start));
        if (comma == std::string_view::npos) return parts;
        start = comma + 1;
    }
}

std::optional<double> number(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    // from_chars reads a minus but no leading plus, so a plus is dropped here: "+15" gives 15.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0.0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The check on end refuses trailing text such as "10deg". from_chars also reads "inf" and
    // "nan", which isfinite refuses.
    if (text.empty() || ec != std::errc{} || end != text.data() + text.size() ||
        !std::isfinite(value))
        return std::nullopt;
    return value;
}

constexpr double kRadiansPerDegree = CV_PI / 180.0;

}  // namespace

std::optional<PreviewPose> parse_preview_pose(std::string_view text, std::string& problem) {
    const std::string found = " found \"" + std::string(text) + "\"";
    const std::vector<std::string_view> parts = split_commas(text);
    std::vector<double> values;
    for (const std::string_view part : parts)
        if (const auto v = number(part)) values.push_back(*v);
    // A part that is not a number adds no value, so the counts differ: "10,,2" has three parts but
    // two values.
    if (parts.size() < 2 || parts.size() > 3 || values.size() != parts.size()) {
        problem = "expected tilt,yaw or tilt,yaw,distance (degrees, degrees, metres)," + found;
        return std::nullopt;
    }
    for (std::size_t i = 0; i < 2; ++i)
        if (std::abs(values[i]) > kMaxPreviewAngleDeg) {
            problem = std::string("expected the ") + (i == 0 ? "tilt" : "yaw") +
                      " from -80 to 80 degrees (steeper, the print is nearly edge-on)," + found;
            return std::nullopt;
        }
    PreviewPose pose{values[0], values[1], std::nullopt};
    if (values.size() == 3) {
        if (values[2] <= 0.0 || values[2] > kMaxPreviewDistanceM) {
            problem = "expected a distance in metres greater than 0 and at most 100," + found;
            return std::nullopt;
        }
        pose.distance_m = values[2];
    }
    return pose;
}

double half_frame_distance(double width_m, double focal_px, int frame_width_px) {
    // Drawn width_m x focal / distance pixels wide, which is to be half the frame.
    return 2.0 * width_m * focal_px / frame_width_px;
}

tracking::Pose tracker_pose(const PreviewPose& pose, double default_distance_m) {
    // In the camera's axes (y down, z forward) a turn by -a about x moves the
    // print's top edge (y < 0) to larger z, away; a turn by -a about y moves
    // its right edge (x > 0) away.
    const cv::Vec3d about_x(-pose.tilt_deg * kRadiansPerDegree, 0.0, 0.0);
    const cv::Vec3d about_y(0.0, -pose.yaw_deg * kRadiansPerDegree, 0.0);
    cv::Matx33d tilt, yaw;
    cv::Rodrigues(about_x, tilt);
    cv::Rodrigues(about_y, yaw);
    cv::Vec3d rvec;
    // The right factor acts on a point first. Swapping the two would change the pose whenever both
    // angles are nonzero.
    cv::Rodrigues(cv::Matx33d(tilt * yaw), rvec);
    // Only an empty distance takes the default; a given 0 is kept, which lets a caller measure the
    // turned print about its own centre.
    return {rvec, cv::Vec3d(0.0, 0.0, pose.distance_m.value_or(default_distance_m))};
}

}  // namespace app
