// The fit whose degrees of freedom follow the points: a picture seen only
// in part keeps the perspective it had while it was seen whole, and one seen
// whole is fitted freely.

#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "tracking/doc_data.hpp"
#include "tracking/quad.hpp"
#include "tracking/spread_fit.hpp"
#include "tracking/synth/sequence.hpp"
#include "tracking/tracker.hpp"

namespace {

using namespace tracking;

const cv::Size kPicture(400, 300);
const Quad kModelCorners{cv::Point2f{0, 0}, {400, 0}, {400, 300}, {0, 300}};

// The picture tilted away on its right, as a camera sees it.
cv::Matx33d truth() {
    const cv::Point2f seen[4] = {{180, 120}, {430, 150}, {425, 300}, {170, 340}};
    return cv::Matx33d(cv::getPerspectiveTransform(kModelCorners.data(), seen));
}

struct Points {
    std::vector<cv::Point2f> model, frame;
};

// `n` points in the model's box `area`, seen through the truth with 0.7 px
// of noise (a KLT point's under blur or at an occluder's edge).
Points seen_points(cv::Rect2f area, int n, std::uint64_t seed) {
    cv::RNG rng(seed);
    Points p;
    for (int i = 0; i < n; ++i) {
        const cv::Point2f m(rng.uniform(area.x, area.x + area.width),
                            rng.uniform(area.y, area.y + area.height));
        p.model.push_back(m);
        p.frame.push_back(project(truth(), m) +
                          cv::Point2f(float(rng.gaussian(0.7)), float(rng.gaussian(0.7))));
    }
    return p;
}

struct Case {
    const char* name;
    cv::Rect2f area;   // where the points lie on the picture
    bool held;         // whether the prior's perspective is kept
    double within_px;  // the fit's corners, mean over the seeds
    double free_px;    // a free homography's corners are further off than this
};

class SpreadFit : public ::testing::TestWithParam<Case> {};

TEST_P(SpreadFit, KeepsThePriorsPerspectiveOnlyWhileThePointsCannotFixIt) {
    const Case& c = GetParam();
    // The last frame's pose: the truth 3 px to the left, its perspective right.
    const cv::Matx33d prior = cv::Matx33d(1, 0, -3, 0, 1, 2, 0, 0, 1) * truth();
    const Quad expected = project(truth(), kModelCorners);
    constexpr int kSeeds = 5;
    double fitted = 0, free_error = 0;
    for (std::uint64_t seed = 1; seed <= kSeeds; ++seed) {
        SCOPED_TRACE(seed);
        const Points p = seen_points(c.area, 80, seed);
        const auto fit = fit_by_spread(p.model, p.frame, prior, kPicture, 3.0, 500);
        ASSERT_TRUE(fit.has_value());
        EXPECT_EQ(fit->held, c.held);
        fitted += mean_corner_error(project(fit->h, kModelCorners), expected) / kSeeds;
        // Without a prior the same points get a free homography.
        const auto free = fit_by_spread(p.model, p.frame, std::nullopt, kPicture, 3.0, 500);
        ASSERT_TRUE(free.has_value());
        EXPECT_FALSE(free->held);
        free_error += mean_corner_error(project(free->h, kModelCorners), expected) / kSeeds;
    }
    EXPECT_LT(fitted, c.within_px);
    EXPECT_GT(free_error, c.free_px);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Views, SpreadFit, ::testing::Values(
    Case{"Whole", cv::Rect2f(0, 0, 400, 300), false, 1.0, 0.0},
    Case{"LeftThirdOnly", cv::Rect2f(0, 0, 130, 300), true, 1.6, 1.9},
    Case{"OneLineOfLettering", cv::Rect2f(20, 140, 360, 14), true, 1.2, 10.0}),
    [](const auto& test) { return std::string(test.param.name); });
// clang-format on

// A photograph at 15 % of the frame's width, covered from the right by up
// to half: its free fits swung the covered corners 5-13 px off from a
// third covered on (22 of 36 frames within 5 px); holding its perspective
// keeps most of them.
TEST(SpreadFit, AHalfCoveredPhotographKeepsItsCoveredCorners) {
    REQUIRE_DOC_FILE(picture, "messi5.jpg");
    REQUIRE_DOC_FILE(background, "aloeL.jpg");
    const cv::Mat image = cv::imread(picture.string());
    const synth::Sequence seq(image, synth::Condition::Occlusion, 36, {640, 480}, 1002,
                              synth::Look{cv::imread(background.string()), true, 0.15});
    Tracker tracker({make_target("P", image, 0.2f, {}, "messi5")});
    int precise = 0;
    for (int i = 0; i < seq.size(); ++i) {
        const synth::SynthFrame f = seq.frame(i);
        const TargetResult& r = tracker.process(f.image, 1 / 30.0).targets[0];
        precise += r.located && mean_corner_error(r.corners, *f.truth) <= 5.0;
    }
    EXPECT_GE(precise, 27);
}

}  // namespace
