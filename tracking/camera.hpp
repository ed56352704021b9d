#pragma once
// Camera intrinsics and the target's pose from its quad.
//
// Intrinsics come from an OpenCV calibration file (`camera_matrix`, and
// optionally `distortion_coefficients`, `image_width`, `image_height`) or,
// without one, from a horizontal field of view (60 degrees by default)
// with the principal point at the frame's centre. A calibration made at
// another resolution is scaled to the frame's: turned a quarter when one is
// portrait and the other landscape, then scaled alike on both axes, the
// frame taken as a centred crop when its shape differs.
//
// Pose axes are OpenCV's camera axes: x right, y down, z forward, metres.
// The target's own frame has its origin at the picture's centre, x toward
// its right edge, y toward its bottom edge and z into the picture.

#include <filesystem>
#include <optional>
#include <string>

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
    // bad value. Refused: anything but a regular file; no or non-3x3 matrix,
    // non-finite values, focal lengths <= 0 or more than 4x apart, a
    // principal point outside the image; distortion coefficients other than
    // a row or column of 4, 5, 8, 12 or 14.
    static Camera from_file(const std::filesystem::path& file);
    // Throws TrackingError when a calibration made at an unknown size puts
    // the principal point outside frames of this size.
    void check_frame(cv::Size frame) const;

    struct Intrinsics {
        cv::Matx33d matrix;
        cv::Mat distortion;  // empty: none
    };
    // The intrinsics for frames of this size.
    Intrinsics intrinsics(cv::Size frame) const;
    cv::Matx33d matrix(cv::Size frame) const;

    // Pose of a target whose corners (top-left, top-right, bottom-right,
    // bottom-left) are at `corners` in the frame. Nothing when it cannot be solved.
    std::optional<Pose> pose(const Quad& corners, float width_m, float height_m,
                             cv::Size frame) const;

private:
    double fov_deg_ = kDefaultFovDeg;
    std::optional<cv::Matx33d> calibrated_;
    cv::Size calibrated_size_;
    cv::Mat distortion_;
    std::string source_;  // the calibration file, for messages
};

}  // namespace tracking
