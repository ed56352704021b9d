#pragma once
// One image target as the tracker knows it: a grey image scaled to a working
// size (what the refinement compares frames with), its SIFT features (taken
// on a smaller copy, positions in model pixels) and the corner points KLT
// follows. Everything here is computed once, at load.
//
// Coordinates: "model" pixels are those of the scaled image; corners and
// homographies the tracker reports use the original image's pixels, so a
// caller never sees the working scale.

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/features2d.hpp>

#include "tracking/settings.hpp"
#include "tracking/target_picture.hpp"  // read_grey, which load_target uses

namespace tracking {

using Quad = std::array<cv::Point2f, 4>;  // top-left, top-right, bottom-right, bottom-left

struct TargetModel {
    std::string name;
    float width_m = 0.0f;
    cv::Size original_size;
    cv::Mat image;  // CV_8U, model pixels
    std::vector<cv::KeyPoint> keypoints;
    cv::Mat descriptors;                    // SIFT, CV_8U, one 128-value row per keypoint
    std::vector<cv::Point2f> track_points;  // model pixels

    // The model's corners in model pixels, and the image's in original pixels.
    Quad corners() const;
    Quad original_corners() const;
    float height_m() const;
    // Maps original pixels to model pixels.
    cv::Matx33d original_to_model() const;
};

// Fewest features a target must have to be detectable at all.
inline constexpr int kMinTargetFeatures = 30;
// Values per SIFT descriptor.
inline constexpr int kDescriptorSize = 128;
// Smallest side, in pixels, a target image may have.
inline constexpr int kMinTargetSide = 32;

// Builds the model of a grey or colour image; `source` names it in errors.
// Throws TrackingError for a tiny or featureless image.
TargetModel make_target(std::string name, const cv::Mat& image, float width_m,
                        const TrackerSettings& settings, const std::string& source);
// The two halves of make_target: the checked, scaled grey image, and the
// features and track points taken from it (which the feature cache stores).
TargetModel make_model_image(std::string name, const cv::Mat& image, float width_m,
                             const TrackerSettings& settings, const std::string& source);
void extract_target_features(TargetModel& m, const TrackerSettings& settings,
                             const std::string& source);
// The detector of targets and frames alike: descriptors of different
// settings do not compare. `max_features` 0 keeps every feature found.
cv::Ptr<cv::SIFT> make_sift(const TrackerSettings& settings, int max_features);
// Reads the image file first; throws TrackingError naming the file when it
// is missing or not an image.
TargetModel load_target(std::string name, const std::filesystem::path& image, float width_m,
                        const TrackerSettings& settings);

}  // namespace tracking
