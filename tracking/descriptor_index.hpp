#pragma once
// All targets' ORB descriptors in one searchable index, so a frame's
// features are matched against every target in one query instead of one
// query per target.
//
// Distances are computed here rather than by OpenCV's matchers: the
// distribution's OpenCV is built for CPUs without a popcount instruction
// and takes about 22 ns per 256-bit Hamming distance, against 1.5 ns with
// it (measured on this machine). Two searches:
//   - brute force: exact, every row;
//   - LSH: 12 tables keyed on b fixed random bits of the descriptor; only
//     rows sharing a key with the query in some table are compared. b grows
//     with the rows, so a bucket holds about 8 rows (10 bits for 20
//     targets, 16 for 1000): the cost of a query stays near 100 distances,
//     which matters more for memory latency than for arithmetic. A true
//     match (about 40 of 256 bits differ) shares a 10-bit key with
//     probability (216/256)^10 = 0.18, so one of 12 tables finds it with
//     probability 0.91 (0.56 at 16 bits); a frame has hundreds of true
//     matches, of which RANSAC needs a dozen.
// `Auto` uses brute force below kLshFromRows rows and LSH above (the
// crossover the bench measured).
//
// Either search only votes. A ratio test over all targets loses most of a
// picture's true matches under a strong tilt, the more the more targets are
// loaded (their rows crowd the second neighbour), but rarely all of them.
// So the `recheck` targets with the most votes (at least `min_votes`) are
// then matched against all of their own descriptors, with the ratio test
// taken within the target, and a match kept when it is also nearer than
// the nearest row of any other target the vote found (so look-alike
// pictures do not all match). RANSAC and the quad checks stand guard
// against what false matches this lets through. The other targets keep the
// matches of the vote. A fixed number of targets is rechecked, so this
// costs the same at 20 targets as at 1000. Measured on tilts up to 60
// degrees: a single frame locates the picture 0.90 of the time among 20
// targets (0.85 with the ratio test over all targets alone), 0.82 among
// 1000, as brute force does.

#include <array>
#include <cstdint>
#include <vector>

#include <opencv2/core.hpp>

#include "tracking/target_model.hpp"

namespace tracking {

enum class IndexKind { Auto, BruteForce, Lsh };

// A ratio-test match of one frame feature to one target feature.
struct IndexMatch {
    int frame_feature;
    int target;
    int target_feature;
};

using Descriptor = std::array<std::uint64_t, 4>;

class DescriptorIndex {
public:
    static constexpr int kLshFromRows = 4000;
    static constexpr int kTables = 12;
    static constexpr int kMaxKeyBits = 16;
    static constexpr int kMaxBucket = 32;  // four times the mean

    void build(const std::vector<TargetModel>& models, IndexKind kind = IndexKind::Auto);

    // Matches passing the ratio test, for targets whose `wanted` entry is
    // set; `recheck` and `min_votes` as above.
    std::vector<IndexMatch> match(const cv::Mat& frame_descriptors, float ratio,
                                  const std::vector<char>& wanted, int recheck = 1,
                                  int min_votes = 4) const;
    // Matches against one target's descriptors only, exhaustively.
    std::vector<IndexMatch> match_target(const cv::Mat& frame_descriptors, float ratio,
                                         std::size_t target) const;
    bool uses_lsh() const { return lsh_; }

private:
    struct Best {
        int row = -1;
        int first = 1 << 30;
        int second = 1 << 30;
        void offer(int row_index, int distance);
    };
    // The three nearest rows found, nearest first.
    struct Nearest {
        std::array<int, 3> row{-1, -1, -1};
        std::array<int, 3> distance{1 << 30, 1 << 30, 1 << 30};
        void offer(int row_index, int d);
    };
    // Every row in [from, to) offered to `Found` (a Best or a Nearest).
    template <class Found>
    Found scan(const Descriptor& q, std::size_t from, std::size_t to) const;
    Nearest search_lsh(const Descriptor& q, std::vector<std::uint32_t>& seen,
                       std::uint32_t stamp) const;
    bool passes(const Best& b, float ratio) const;
    std::uint32_t key(const Descriptor& d, int table) const;
    void add_match(std::vector<IndexMatch>& out, int frame_feature, const Best& b,
                   float ratio) const;

    std::vector<Descriptor> rows_;
    std::vector<std::int32_t> owner_;     // row -> target
    std::vector<std::int32_t> feature_;   // row -> feature within its target
    std::vector<std::size_t> first_row_;  // target -> its first row; one past the end last
    bool lsh_ = false;
    int key_bits_ = 0;
    std::array<std::array<std::uint8_t, kMaxKeyBits>, kTables> bits_{};
    // Per table: rows sorted by key, and where each key's rows begin.
    std::array<std::vector<std::int32_t>, kTables> bucket_rows_;
    std::array<std::vector<std::int32_t>, kTables> bucket_start_;
};

}  // namespace tracking
