#pragma once
// Features of targets and frames alike: SIFT's keypoints (its detector
// alone) described by the grid descriptor (tracking/grid_descriptor.hpp),
// or with `descriptor_grid` 0 by SIFT's own histogram, kept to compare the
// two on the bench. Descriptors made differently do not compare, so both
// sides are made by this one extractor.

#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/features2d.hpp>

#include "tracking/grid_descriptor.hpp"
#include "tracking/settings.hpp"

namespace tracking {

struct FrameFeatures {
    std::vector<cv::KeyPoint> keypoints;
    cv::Mat descriptors;  // CV_32F, one 128-value row of whole numbers 0..255 per keypoint
};

class FeatureExtractor {
public:
    // `max_features` 0 keeps every keypoint found; otherwise the strongest.
    FeatureExtractor(const TrackerSettings& settings, int max_features);
    // The features of `grey`, positions in its own pixels. An image too
    // small for any keypoint gives none.
    FrameFeatures extract(const cv::Mat& grey) const;

private:
    cv::Ptr<cv::SIFT> sift_;
    GridDescriber describer_;
    bool sift_descriptor_;
};

}  // namespace tracking
