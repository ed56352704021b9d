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
// So the `recheck` wanted targets with the most votes (at least
// `min_votes`) are then matched against all of their own descriptors, with
// the ratio test taken within the target, and a match kept when it is also
// nearer than the nearest row of any other target with at least
// `min_votes` votes (so look-alike pictures do not all match; a tracked
// target, not wanted, counts too). Rows of targets without that support
// are crowding, not a rival, and refusing matches for them costs recall
// among 1000 targets. RANSAC and the quad checks stand guard against what
// false matches this lets through. The other targets keep the matches of
// the vote, less the frame features a rechecked target took. A fixed number
// of targets is rechecked, so this costs the same at 20 targets as at 1000.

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

    // Matches passing the ratio test, for targets whose `wanted` entry is
    // set; `recheck` and `min_votes` as above.
    std::vector<IndexMatch> match(const cv::Mat& frame_descriptors, float ratio,
                                  const std::vector<char>& wanted, int recheck = 1,
                                  int min_votes = 4) const;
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
    // One query's state: its parameters, the nearest rows of every frame
    // feature, the targets' votes, and the distances of a brute force search.
    struct Query {
        float ratio = 0;
        int min_votes = 0;
        const std::vector<char>* wanted = nullptr;
        std::vector<Nearest> nearest;
        std::vector<int> votes;
        cv::Mat distances;
    };
    std::vector<int> votes_of(const std::vector<Nearest>& nearest, float ratio) const;
    // A rechecked target's matches, each frame feature it takes marked in `claimed`.
    void recheck_target(const cv::Mat& frame_descriptors, std::size_t target, const Query& query,
                        std::vector<char>& claimed, std::vector<IndexMatch>& out) const;
    // The other targets' matches, from the nearest rows the search found.
    void match_others(const Query& query, const std::vector<char>& rechecked,
                      const std::vector<char>& claimed, std::vector<IndexMatch>& out) const;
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

}  // namespace tracking
