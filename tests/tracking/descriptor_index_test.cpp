// The descriptor index matches a frame's features to the targets' rows the
// same way whether it searches by brute force or through the forest, and
// keeps the ratio test's refusals: a feature as near to two targets is
// nobody's.

#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "tracking/descriptor_index.hpp"

namespace {

using namespace tracking;

// SIFT-like rows: whole numbers 0..255, far apart from each other.
cv::Mat random_rows(int n, std::uint64_t seed) {
    cv::Mat rows(n, kDescriptorSize, CV_32F);
    cv::RNG rng(seed);
    rng.fill(rows, cv::RNG::UNIFORM, 0, 256);
    return rows;
}

std::vector<TargetModel> targets_of(const std::vector<int>& sizes) {
    std::vector<TargetModel> models(sizes.size());
    for (std::size_t t = 0; t < sizes.size(); ++t)
        models[t].descriptors = random_rows(sizes[t], 100 + t);
    return models;
}

// A frame of noisy copies of the given (target, feature) rows.
cv::Mat frame_of(const std::vector<TargetModel>& models,
                 const std::vector<std::pair<int, int>>& picks) {
    cv::Mat frame(static_cast<int>(picks.size()), kDescriptorSize, CV_32F);
    cv::RNG rng(7);
    for (std::size_t i = 0; i < picks.size(); ++i) {
        const auto [t, f] = picks[i];
        cv::Mat noise(1, kDescriptorSize, CV_32F);
        rng.fill(noise, cv::RNG::NORMAL, 0, 6);
        cv::Mat row = models[std::size_t(t)].descriptors.row(f) + noise;
        row.copyTo(frame.row(static_cast<int>(i)));
    }
    return frame;
}

using Triple = std::tuple<int, int, int>;

std::set<Triple> as_set(const std::vector<IndexMatch>& matches) {
    std::set<Triple> out;
    for (const auto& m : matches)
        out.insert({m.frame_feature, m.target, m.target_feature});
    return out;
}

TEST(DescriptorIndex, BruteForceAndForestFindEveryCopyAtItsRow) {
    const auto models = targets_of({60, 45, 1, 80, 30});  // one target of a single row
    std::vector<std::pair<int, int>> picks;
    for (int f = 0; f < 30; ++f)
        picks.push_back({f % 2 == 0 ? 0 : 3, f});  // targets 0 and 3 in view
    picks.push_back({1, 44});                      // one stray feature of target 1
    const cv::Mat frame = frame_of(models, picks);
    const std::vector<char> wanted(models.size(), 1);
    std::set<Triple> expected;
    for (std::size_t i = 0; i < picks.size(); ++i)
        expected.insert({int(i), picks[i].first, picks[i].second});
    // clang-format off
    const struct { const char* name; IndexKind kind; int recheck; } cases[] = {
        {"brute force, the best-voted target rechecked", IndexKind::BruteForce, 1},
        {"brute force, both in view rechecked", IndexKind::BruteForce, 2},
        {"brute force, none rechecked", IndexKind::BruteForce, 0},
        {"forest, the best-voted target rechecked", IndexKind::KdTree, 1},
        {"forest, none rechecked", IndexKind::KdTree, 0},
    };
    // clang-format on
    // Models keep their rows as bytes (SIFT's values are whole numbers);
    // float rows are taken as well.
    const std::vector<TargetModel> bytes = [&] {
        auto out = models;
        for (auto& m : out)
            m.descriptors.convertTo(m.descriptors, CV_8U);
        return out;
    }();
    for (const auto* rows : {&models, &bytes})
        for (const auto& c : cases) {
            DescriptorIndex index;
            index.build(*rows, c.kind, {4, 512});  // enough leaves to find the true neighbours
            EXPECT_EQ(index.uses_tree(), c.kind == IndexKind::KdTree) << c.name;
            EXPECT_EQ(as_set(index.match(frame, 0.8f, wanted, c.recheck, 4)), expected) << c.name;
        }
}

TEST(DescriptorIndex, AFeatureAsNearToTwoTargetsInViewIsNobodys) {
    auto models = targets_of({40, 40, 40});
    models[2].descriptors.row(5).copyTo(models[1].descriptors.row(9));  // one row in both
    // Both in view (target 2 with the more votes), and one feature of target 0.
    const cv::Mat frame = frame_of(
        models,
        {{2, 5}, {2, 6}, {2, 7}, {2, 8}, {2, 10}, {2, 11}, {1, 1}, {1, 2}, {1, 3}, {1, 4}, {0, 3}});
    for (const IndexKind kind : {IndexKind::BruteForce, IndexKind::KdTree}) {
        DescriptorIndex index;
        index.build(models, kind, {4, 512});
        for (const int recheck : {0, 1, 2}) {
            const auto found = as_set(index.match(frame, 0.8f, {1, 1, 1}, recheck, 4));
            EXPECT_EQ(found.count({0, 2, 5}) + found.count({0, 1, 9}), 0u) << recheck;
            EXPECT_EQ(found.count({1, 2, 6}), 1u) << recheck;
            EXPECT_EQ(found.count({6, 1, 1}), 1u) << recheck;
            EXPECT_EQ(found.count({10, 0, 3}), 1u) << recheck;
        }
        // Within one target alone the shared row is the nearest by far.
        EXPECT_EQ(as_set(index.match_target(frame, 0.8f, 2)).count({0, 2, 5}), 1u);
    }
}

TEST(DescriptorIndex, ATrackedPictureKeepsALookAlikeOffItsFeatures) {
    // Target 1 shares ten rows with target 0, which is in view and tracked
    // (so not wanted); target 1 has a few features of its own in view too.
    auto models = targets_of({40, 40});
    models[0].descriptors.rowRange(0, 10).copyTo(models[1].descriptors.rowRange(0, 10));
    std::vector<std::pair<int, int>> picks;
    for (int f = 0; f < 20; ++f)
        picks.push_back({0, f});  // rows 0-9 shared, 10-19 target 0's alone
    for (int f = 20; f < 26; ++f)
        picks.push_back({1, f});
    const cv::Mat frame = frame_of(models, picks);
    DescriptorIndex index;
    index.build(models, IndexKind::BruteForce);
    const auto found = as_set(index.match(frame, 0.8f, {0, 1}, 1, 4));
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(found.count({i, 1, i}), 0u) << "shared feature " << i;
    for (int i = 20; i < 26; ++i)
        EXPECT_EQ(found.count({i, 1, i}), 1u) << "own feature " << i;
}

TEST(DescriptorIndex, TargetsNotWantedGetNoMatches) {
    const auto models = targets_of({50, 50});
    const cv::Mat frame = frame_of(models, {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {1, 5}, {1, 6}});
    DescriptorIndex index;
    index.build(models, IndexKind::BruteForce);
    for (const auto& m : index.match(frame, 0.8f, {0, 1}, 1, 4))
        EXPECT_EQ(m.target, 1);
    EXPECT_TRUE(index.match(cv::Mat(), 0.8f, {1, 1}).empty());
    EXPECT_TRUE(index.match(cv::Mat(3, 64, CV_32F, 1.0f), 0.8f, {1, 1}).empty());
}

}  // namespace
