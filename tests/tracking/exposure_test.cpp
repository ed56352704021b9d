// Exposure levelling for KLT: a frame's gain against the one before is
// taken out, and content changing in part of the frame is not taken for a
// gain.

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "tracking/exposure.hpp"
#include "tracking/synth/sequence.hpp"

namespace {

using namespace tracking;

struct Change {
    const char* name;
    double gain;      // applied to the whole second frame
    double covered;   // share of the second frame's width then painted white
    double expected;  // gain the leveller should apply to it
};

class Exposure : public ::testing::TestWithParam<Change> {};

TEST_P(Exposure, LevelsTheSecondFrameToTheFirst) {
    const Change& c = GetParam();
    cv::Mat first;
    cv::cvtColor(synth::make_picture({640, 480}, 3), first, cv::COLOR_BGR2GRAY);
    cv::Mat second;
    first.convertTo(second, -1, c.gain);
    if (c.covered > 0) second.colRange(0, int(640 * c.covered)).setTo(255);
    ExposureLeveller leveller;
    cv::Mat out;
    leveller.restart();
    leveller.level(first, out);
    EXPECT_EQ(cv::norm(out, first, cv::NORM_INF), 0) << "the first frame is the reference";
    leveller.level(second, out);
    // The gain applied, read off the part of the frame left as it was.
    const cv::Rect kept(int(640 * c.covered) + 1, 0, 640 - int(640 * c.covered) - 1, 480);
    const double applied = cv::mean(out(kept))[0] / cv::mean(second(kept))[0];
    EXPECT_NEAR(applied, c.expected, 0.03);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Changes, Exposure, ::testing::Values(
    Change{.name = "Unchanged",            .gain = 1,   .covered = 0,   .expected = 1},
    Change{.name = "Darkened",             .gain = 0.6, .covered = 0,   .expected = 1 / 0.6},
    Change{.name = "AThirdCoveredInWhite", .gain = 1,   .covered = 0.33, .expected = 1}),
    [](const auto& test) { return std::string(test.param.name); });
// clang-format on

}  // namespace
