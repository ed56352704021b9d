#pragma once
// Looking for a picture in a frame smeared by motion.
//
// A sweep of the camera smears the frame by a tenth of a picture's width
// and more; the features of the sharp model no longer match what SIFT
// finds in it, and a picture is found only once the camera slows down.
// When nothing is found and the frame is smeared (`frame_smear` in
// tracking/smear.hpp), its features are matched against copies of the
// model smeared along the frame's smear, at two lengths, made the first
// time each is needed and kept (up to a bound). The picture's own turn is
// not known before it is found: the copies are smeared along the frame's
// direction, which holds for a picture within about 20 degrees of
// upright, as a picture held or lying in front of a user mostly is.

#include <map>
#include <optional>
#include <tuple>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/features2d.hpp>

#include "tracking/detector.hpp"
#include "tracking/features.hpp"
#include "tracking/settings.hpp"
#include "tracking/target_model.hpp"

namespace tracking {

class SmearedLook {
public:
    SmearedLook(const std::vector<TargetModel>& models, const TrackerSettings& settings);

    // Target `t` in a frame smeared along `angle_deg`, from the frame's
    // (reduced) features; the best-supported fit of the copies, if any.
    std::optional<Detection> look(std::size_t t, const FrameFeatures& frame, double angle_deg,
                                  const Detector& detector);

private:
    struct Copy {
        std::vector<cv::Point2f> points;         // model pixels
        cv::Ptr<cv::DescriptorMatcher> matcher;  // over the copy's descriptors
    };
    const Copy& copy(std::size_t t, int angle_bucket, std::size_t length);

    const std::vector<TargetModel>& models_;
    TrackerSettings settings_;
    FeatureExtractor extractor_;
    std::map<std::tuple<std::size_t, int, std::size_t>, Copy> copies_;
};

}  // namespace tracking
