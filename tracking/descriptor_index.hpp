#pragma once
// All targets' SIFT descriptors in one searchable index, so a frame's
// features are matched against every target in one query instead of one
// query per target.
//
// Two searches for the nearest rows of a frame feature:
//   - brute force: exact, every row; the cheaper below kTreeFromRows rows;
//   - a FLANN forest of randomised KD-trees (IndexSearch: trees, leaves
//     visited per query): approximate, and what keeps a query over 1000
//     targets within a frame's time.
// `Auto` uses brute force below kTreeFromRows rows and the forest above.
//
// Either search only votes. A ratio test over all targets loses most of a
// picture's true matches under a strong tilt, the more the more targets are
// loaded (their rows crowd the second neighbour), but rarely all of them.
// So wanted targets with the most votes (at least a few) are then matched
// against all of their own descriptors, in vote order, with
// the ratio test taken within the target, and a match kept when it is also
// nearer than the nearest row of any other target with at least
// `min_votes` votes (so look-alike pictures do not all match; a tracked
// target, not wanted, counts too). Rows of targets without that support
// are crowding, not a rival, and refusing matches for them costs recall
// among 1000 targets. RANSAC and the quad checks stand guard against what
// false matches this lets through. The other targets keep the matches of
// the vote, less the frame features a rechecked target took. A detection
// rechecks at most a fixed number of targets, so this costs the same at 20
// targets as at 1000; it takes the stages one by one (vote, candidates,
// recheck, vote_matches) to stop at the first rechecked target that fits.

#include <array>
#include <memory>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/flann.hpp>

#include "tracking/settings.hpp"
#include "tracking/target_model.hpp"

namespace tracking {

enum class IndexKind { Auto, BruteForce, KdTree };

// A ratio-test match of one frame feature to one target feature.
struct IndexMatch {
    int frame_feature;
    int target;
    int target_feature;
};

class DescriptorIndex {
public:
    static constexpr int kTreeFromRows = 3000;

    void build(const std::vector<TargetModel>& models, IndexKind kind = IndexKind::Auto,
               IndexSearch search = {});

    // The first stage of a match: every frame feature's nearest rows and
    // each target's votes (ratio-test matches over all targets' rows).
    class Query;
    Query vote(const cv::Mat& frame_descriptors, float ratio, int min_votes) const;
    // Wanted targets with at least `least` votes, the most voted first, at
    // most `cap` of them.
    std::vector<std::size_t> candidates(const Query& query, const std::vector<char>& wanted,
                                        int least, int cap) const;
    // A target's recheck: matched against all of its own rows, as above.
    std::vector<IndexMatch> recheck(const cv::Mat& frame_descriptors, const Query& query,
                                    std::size_t target) const;
    // The vote's own matches for wanted targets not `rechecked`, less the
    // frame features `claimed` (by a rechecked target).
    std::vector<IndexMatch> vote_matches(const Query& query, const std::vector<char>& wanted,
                                         const std::vector<char>& rechecked,
                                         const std::vector<char>& claimed) const;
    // The stages in one: matches passing the ratio test for targets whose
    // `wanted` entry is set, the `recheck_count` best-voted ones with at
    // least `recheck_votes` rechecked, every one of them (a detection stops
    // at the first that fits: tracking/detector.hpp).
    std::vector<IndexMatch> match(const cv::Mat& frame_descriptors, float ratio,
                                  const std::vector<char>& wanted, int recheck_count = 1,
                                  int min_votes = 4, int recheck_votes = 4) const;
    // Matches against one target's descriptors only, exhaustively.
    std::vector<IndexMatch> match_target(const cv::Mat& frame_descriptors, float ratio,
                                         std::size_t target) const;
    bool uses_tree() const { return tree_ != nullptr; }

private:
    static constexpr int kNear = 3;
    // The kNear nearest rows found per frame feature, nearest first: row
    // numbers (-1 when fewer were found) and L2 distances.
    struct Nearest {
        std::array<int, kNear> row{-1, -1, -1};
        std::array<float, kNear> distance{};
    };
    // By brute force, `distances` is left holding every distance (frame
    // feature x row); empty when the forest searched.
    std::vector<Nearest> search(const cv::Mat& frame_descriptors, cv::Mat& distances) const;
    // The ratio test against one target's rows for every frame feature:
    // per feature, the nearest row (or -1), its distance and the second's;
    // from `distances` when the search left them.
    struct Best {
        int row = -1;
        float first = 0, second = 0;
    };
    std::vector<Best> scan(const cv::Mat& frame_descriptors, std::size_t target,
                           const cv::Mat& distances) const;
    std::vector<int> votes_of(const std::vector<Nearest>& nearest, float ratio) const;
    bool usable(const cv::Mat& frame_descriptors) const;
    std::size_t owner(int row) const { return static_cast<std::size_t>(owner_[std::size_t(row)]); }

    // CV_32F, every target's descriptors in order; only while searched by
    // brute force (the forest holds its own copy).
    cv::Mat rows_;
    std::vector<cv::Mat> target_rows_;    // target -> its model's descriptors, shared
    std::vector<std::int32_t> owner_;     // row -> target
    std::vector<std::int32_t> feature_;   // row -> feature within its target
    std::vector<std::size_t> first_row_;  // target -> its first row; one past the end last
    std::unique_ptr<cv::flann::Index> tree_;
    int checks_ = IndexSearch{}.checks;
};

// One query's state: its parameters, the nearest rows of every frame
// feature, the targets' votes, and the distances of a brute force search.
class DescriptorIndex::Query {
public:
    bool usable() const { return usable_; }

private:
    friend class DescriptorIndex;
    bool usable_ = false;
    float ratio_ = 0;
    int min_votes_ = 0;
    std::vector<Nearest> nearest_;
    std::vector<int> votes_;
    cv::Mat distances_;
};

}  // namespace tracking
