#pragma once
// Camera intrinsics and the target's pose from its quad.
//
// Intrinsics come from an OpenCV calibration file (`camera_matrix`, and
// optionally `distortion_coefficients`, `image_width`, `image_height`) or,
// without one, from a horizontal field of view (60 degrees by default)
// with the principal point at the frame's centre. A calibration made at
// another resolution is scaled to the frame's.
//
// Pose axes are OpenCV's camera axes: x right, y down, z forward, metres.
// The target's own frame has its origin at the picture's centre, x toward
// its right edge, y toward its bottom edge and z into the picture.

#include <filesystem>
#include <optional>

#include <opencv2/core.hpp>

#include "tracking/target_model.hpp"

namespace tracking {

struct Pose {
    cv::Vec3d rvec;  // Rodrigues rotation, camera from target
    cv::Vec3d tvec;  // metres
};

class Camera {
public:
    static constexpr double kDefaultFovDeg = 60.0;

    // A camera of the given horizontal field of view (degrees, 1..179).
    static Camera from_fov(double fov_deg = kDefaultFovDeg);
    // Reads a calibration file; throws TrackingError naming the file and the
    // bad value.
    static Camera from_file(const std::filesystem::path& file);

    // The intrinsics for frames of this size.
    cv::Matx33d matrix(cv::Size frame) const;
    const cv::Mat& distortion() const { return distortion_; }

    // Pose of a target whose corners (top-left, top-right, bottom-right,
    // bottom-left) are at `corners` in the frame. Nothing when it cannot be solved.
    std::optional<Pose> pose(const Quad& corners, float width_m, float height_m,
                             cv::Size frame) const;

private:
    double fov_deg_ = kDefaultFovDeg;
    std::optional<cv::Matx33d> calibrated_;
    cv::Size calibrated_size_;
    cv::Mat distortion_;
};

}  // namespace tracking
