/*
 * Turns an image into the model that detection and tracking work from. The image is checked, made
 * grey and reduced to a working size; SIFT features are then taken from a still smaller copy and
 * scaled back, so that features, track points and model corners share one pixel system. Feature
 * extraction needs the scaled image to be in place first. Input that cannot serve as a target ends
 * in a TrackingError that starts with its source.
 */
#include "tracking/target_model.hpp"

#include <algorithm>
#include <cmath>

#include <opencv2/features2d.hpp>
#include <opencv2/imgproc.hpp>

#include "tracking/error.hpp"

namespace tracking {

// Corners are the image's outer bounds, w and h rather than w - 1 and h - 1.
Quad TargetModel::corners() const {
    const auto w = static_cast<float>(image.cols);
    const auto h = static_cast<float>(image.rows);
    return {cv::Point2f{0, 0}, {w, 0}, {w, h}, {0, h}};
}

Quad TargetModel::original_corners() const {
    const auto w = static_cast<float>(original_size.width);
    const auto h = static_cast<float>(original_size.height);
    return {cv::Point2f{0, 0}, {w, 0}, {w, h}, {0, h}};
}

// Uses the original size because the scaled sides are rounded. An image 3000x2000 and 0.3 m wide
// gives 0.2 m.
float TargetModel::height_m() const {
    return width_m * float(original_size.height) / float(original_size.width);
}

cv::Matx33d TargetModel::original_to_model() const {
    // Per axis: the scaled image's sides are rounded to whole pixels.
    const double sx = double(image.cols) / original_size.width;
    // With a longest side of 640, an image of 1000x333 becomes 640x213, so sx is 0.64 but sy is
    // 0.6396.
    const double sy = double(image.rows) / original_size.height;
    return {sx, 0, 0, 0, sy, 0, 0, 0, 1};
}

namespace {

cv::Mat to_grey(const cv::Mat& image) {
    // Returns a header on the caller's own pixels, not a copy.
    if (image.channels() == 1) return image;
    cv::Mat grey;
    cv::cvtColor(image, grey, image.channels() == 4 ? cv::COLOR_BGRA2GRAY : cv::COLOR_BGR2GRAY);
    return grey;
}

// Never above 1: an image that already fits is not enlarged.
double side_scale(cv::Size size, int max_side) {
    const int side = std::max(size.width, size.height);
    return side > max_side ? double(max_side) / side : 1.0;
}

}  // namespace

cv::Ptr<cv::SIFT> make_sift(const TrackerSettings& settings, int max_features) {
    // The literal layer count, edge threshold and sigma equal OpenCV's defaults; only the contrast
    // threshold and feature limit vary.
    return cv::SIFT::create(max_features, 3, settings.sift_contrast, 10.0, 1.6, CV_32F);
}

TargetModel make_model_image(std::string name, const cv::Mat& image, float width_m,
                             const TrackerSettings& settings, const std::string& source) {
    if (image.empty() || image.depth() != CV_8U)
        throw TrackingError(source + ": expected an 8-bit image, found none");
    if (std::min(image.cols, image.rows) < kMinTargetSide)
        throw TrackingError(source + ": target image is " + std::to_string(image.cols) + "x" +
                            std::to_string(image.rows) + " pixels, expected at least " +
                            std::to_string(kMinTargetSide) + " on each side");
    // Written as a negation so that NaN, which fails every comparison, is refused too.
    if (!(width_m > 0.0f) || !std::isfinite(width_m))
        throw TrackingError(source + ": expected a physical width > 0 m, found " +
                            std::to_string(width_m));
    TargetModel m;
    m.name = std::move(name);
    m.width_m = width_m;
    m.original_size = image.size();
    const cv::Mat grey = to_grey(image);
    const double scale = side_scale(grey.size(), settings.target_max_side);
    if (scale < 1.0) {
        cv::resize(grey, m.image, cv::Size(), scale, scale, cv::INTER_AREA);
    } else {
        // Cloned because to_grey may have returned the caller's pixels, which could change after
        // the model is built.
        m.image = grey.clone();
    }
    return m;
}

// Needs m.image to be set and fills keypoints, descriptors and track_points. When it throws for
// too little texture, the first two are already written, so the model must be dropped.
void extract_target_features(TargetModel& m, const TrackerSettings& settings,
                             const std::string& source) {
    // Features come from a smaller copy than the refinement's image: a
    // picture seen at a fifth of the frame needs no finer ones, and fewer,
    // coarser features keep the index small.
    const double scale = side_scale(m.image.size(), settings.target_detect_side);
    cv::Mat small = m.image;
    if (scale < 1.0) cv::resize(m.image, small, cv::Size(), scale, scale, cv::INTER_AREA);
    cv::Mat descriptors;
    make_sift(settings, settings.target_features)
        ->detectAndCompute(small, cv::noArray(), m.keypoints, descriptors);
    // SIFT's values are whole numbers 0..255: bytes hold them exactly, in a
    // quarter of the memory (20 MB instead of 81 for 1000 targets).
    descriptors.convertTo(m.descriptors, CV_8U);
    if (static_cast<int>(m.keypoints.size()) < kMinTargetFeatures)
        throw TrackingError(source + ": target has too little texture (" +
                            std::to_string(m.keypoints.size()) + " features, expected at least " +
                            std::to_string(kMinTargetFeatures) + ")");
    // Takes keypoints from the smaller copy back to model pixels: at scale 0.5, (100, 40) becomes
    // (200, 80). Only positions are scaled; a keypoint's size stays in the smaller copy's pixels.
    const auto up = static_cast<float>(1.0 / scale);
    for (auto& k : m.keypoints)
        k.pt *= up;
    // Track points come from the full model image and need no scaling. The spacing follows the
    // shorter side, 16 px for 640x480, but is at least 4 px.
    cv::goodFeaturesToTrack(m.image, m.track_points, settings.track_points, 0.01,
                            std::max(4.0, std::min(m.image.cols, m.image.rows) / 30.0));
}

TargetModel make_target(std::string name, const cv::Mat& image, float width_m,
                        const TrackerSettings& settings, const std::string& source) {
    TargetModel m = make_model_image(std::move(name), image, width_m, settings, source);
    extract_target_features(m, settings, source);
    return m;
}

// A failed read throws before any model is built, and the path serves as the source in later
// errors.
TargetModel load_target(std::string name, const std::filesystem::path& image, float width_m,
                        const TrackerSettings& settings) {
    return make_target(std::move(name), read_grey(image), width_m, settings, image.string());
}

}  // namespace tracking
