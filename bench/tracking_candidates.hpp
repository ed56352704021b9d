#pragma once
// Detectors compared side by side on the realistic evaluation, each
// detecting in every frame on its own (no tracking): today's ORB, ORB
// spread over a grid with a lower FAST threshold, SIFT on the full frame
// (the baseline), SIFT on the half-size frame matched frame-into-target or
// target-into-frame, and a cascade of the grid ORB and the half-size SIFT.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/features2d.hpp>

#include "tracking/target_model.hpp"

namespace bench {

class Candidate {
public:
    virtual ~Candidate() = default;
    // The picture's corners (its own pixels' corners) in the frame, if found.
    virtual std::optional<tracking::Quad> locate(const cv::Mat& grey) const = 0;
};

enum class Features { OrbHarris, OrbGrid, Sift, SiftLowContrast };

// One feature kind on target and frame, the frame scaled by `frame_scale`;
// `into_frame` matches the target's descriptors into the frame's.
std::unique_ptr<Candidate> plain_candidate(const cv::Mat& picture, Features f, double frame_scale,
                                           bool into_frame);
std::unique_ptr<Candidate> cascade(std::unique_ptr<Candidate> first,
                                   std::unique_ptr<Candidate> second);

}  // namespace bench
