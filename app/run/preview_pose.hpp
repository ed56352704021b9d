#pragma once
// Where `render --preview` holds the virtual print: "tilt,yaw[,distance]".
//
// Tilt turns the print about its horizontal centre line, yaw about its
// vertical one, both in degrees and both 0 when the print faces the
// camera squarely: a positive tilt leans its top edge away from the
// camera (a print lying back, seen from below its top), a positive yaw
// turns its right edge away. Yaw is applied first, then tilt. The distance
// is from the camera to the print's centre, in metres, along the view
// axis; left out, the print facing the camera would fill half the frame's
// width (0.646 m for a 0.21 m print in a 720x1280 frame, 36.0 degrees
// across: 0.21 / tan 18 deg).

#include <optional>
#include <string>
#include <string_view>

#include <opencv2/core.hpp>

#include "tracking/camera.hpp"

namespace app {

struct PreviewPose {
    double tilt_deg = 0.0;
    double yaw_deg = 0.0;
    std::optional<double> distance_m = std::nullopt;  // none: half the frame's width
};

// Steeper than this the print is too close to edge-on to show anything.
inline constexpr double kMaxPreviewAngleDeg = 80.0;

// Farther than this a print is a speck, and the numbers leave float range
// on the way to the renderer long before a distance is too large for a
// double.
inline constexpr double kMaxPreviewDistanceM = 100.0;

// "tilt,yaw" or "tilt,yaw,distance"; nothing with `problem` set.
std::optional<PreviewPose> parse_preview_pose(std::string_view text, std::string& problem);

// The distance at which a print `width_m` wide, facing a camera of focal
// length `focal_px` (pixels), fills half of a frame `frame_width_px` wide.
double half_frame_distance(double width_m, double focal_px, int frame_width_px);

// The pose in the tracker's camera axes (tracking/camera.hpp) for a print
// whose default distance is `default_distance_m`.
tracking::Pose tracker_pose(const PreviewPose& pose, double default_distance_m);

}  // namespace app
