#pragma once
// All targets' ORB descriptors in one searchable index, so a frame's
// features are matched against every target in one query instead of one
// query per target.
//
// Brute force is exact and fastest for a few thousand rows; FLANN's LSH
// keeps the query time almost flat as targets are added (the bench measures
// both, and `Auto` switches at the crossover it found).

#include <cstdint>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/features2d.hpp>

#include "tracking/target_model.hpp"

namespace tracking {

enum class IndexKind { Auto, BruteForce, Lsh };

// A ratio-test match of one frame feature to one target feature.
struct IndexMatch {
    int frame_feature;
    int target;
    int target_feature;
};

class DescriptorIndex {
public:
    // Above this many descriptor rows `Auto` uses LSH.
    static constexpr int kLshFromRows = 20000;

    DescriptorIndex() = default;
    void build(const std::vector<TargetModel>& models, IndexKind kind = IndexKind::Auto);

    // Matches passing the ratio test, for targets whose `wanted` entry is set.
    std::vector<IndexMatch> match(const cv::Mat& frame_descriptors, float ratio,
                                  const std::vector<char>& wanted) const;
    bool uses_lsh() const { return lsh_; }

private:
    cv::Ptr<cv::DescriptorMatcher> matcher_;
    std::vector<std::int32_t> owner_;    // row -> target
    std::vector<std::int32_t> feature_;  // row -> feature within its target
    bool lsh_ = false;
};

}  // namespace tracking
