/*
 * Finds SIFT keypoints in a grey picture and describes them in one of two ways, fixed at
 * construction by `descriptor_grid`.
 */
#include "tracking/features.hpp"

namespace tracking {

FeatureExtractor::FeatureExtractor(const TrackerSettings& settings, int max_features)
    : sift_(cv::SIFT::create(max_features, 3, settings.sift_contrast, 10.0, 1.6, CV_32F)),
      describer_(settings.descriptor_grid),
      sift_descriptor_(settings.descriptor_grid <= 0) {}

FrameFeatures FeatureExtractor::extract(const cv::Mat& grey) const {
    FrameFeatures f;
    // SIFT raises an error for an empty picture, so it is answered with no features here.
    if (grey.empty()) return f;
    if (sift_descriptor_) {
        sift_->detectAndCompute(grey, cv::noArray(), f.keypoints, f.descriptors);
        return f;
    }
    sift_->detect(grey, f.keypoints);
    f.descriptors = describer_.describe(DescriptorPyramid(grey), f.keypoints);
    return f;
}

}  // namespace tracking
