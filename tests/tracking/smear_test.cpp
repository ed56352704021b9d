// Motion smear: its direction and length read off a smeared view of a
// picture and off a whole frame; a picture swept past the camera found in
// the smear and held on; clutter smeared the same way finding nothing.

#include <gtest/gtest.h>

#include <cmath>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "tracking/doc_data.hpp"
#include "tracking/quad.hpp"
#include "tracking/smear.hpp"
#include "tracking/synth/sequence.hpp"
#include "tracking/tracker.hpp"

namespace {

using namespace tracking;

cv::Mat grey_picture() {
    cv::Mat grey;
    cv::cvtColor(synth::make_picture({480, 360}, 7), grey, cv::COLOR_BGR2GRAY);
    return grey;
}

double angle_gap(double a, double b) {
    const double d = std::fmod(std::abs(a - b), 180.0);
    return std::min(d, 180.0 - d);
}

struct Smeared {
    double angle_deg, length;
};

class SmearOfAView : public ::testing::TestWithParam<Smeared> {};

TEST_P(SmearOfAView, IsReadOffItsGradients) {
    const Smeared& c = GetParam();
    const cv::Mat model = grey_picture();
    cv::Mat view;
    smear(model, Smear{c.angle_deg, c.length}, view);
    const auto s = estimate_smear(model, view, cv::Mat(), 480);
    ASSERT_TRUE(s.has_value());
    EXPECT_LE(angle_gap(s->angle_deg, c.angle_deg), 8.0);
    EXPECT_NEAR(s->length, c.length, 0.3 * c.length);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Smears, SmearOfAView, ::testing::Values(
    Smeared{0, 24}, Smeared{45, 24}, Smeared{90, 40}, Smeared{150, 30}));
// clang-format on

TEST(SmearOfAView, NoneInASharpViewOrOneBlurredAlike) {
    const cv::Mat model = grey_picture();
    EXPECT_FALSE(estimate_smear(model, model, cv::Mat(), 480).has_value());
    cv::Mat blurred;  // out of focus: no direction
    cv::GaussianBlur(model, blurred, cv::Size(0, 0), 3.0);
    EXPECT_FALSE(estimate_smear(model, blurred, cv::Mat(), 480).has_value());
}

TEST(SmearOfAFrame, IsFoundAlongTheSweepAndNotInASharpFrame) {
    REQUIRE_DOC_FILE(desk, "board.jpg");
    cv::Mat frame;
    cv::resize(read_grey(desk), frame, {640, 480}, 0, 0, cv::INTER_AREA);
    EXPECT_FALSE(frame_smear(frame).has_value());
    EXPECT_FALSE(frame_smear(cv::Mat(480, 640, CV_8U, cv::Scalar(128))).has_value());
    for (double angle : {0.0, 30.0, 100.0}) {
        SCOPED_TRACE(angle);
        cv::Mat swept;
        smear(frame, Smear{angle, 16}, swept);
        const auto s = frame_smear(swept);
        ASSERT_TRUE(s.has_value());
        EXPECT_LE(angle_gap(s->angle_deg, angle), 15.0);
    }
}

// A painting at a quarter of the frame's width swept sideways with 6-16 px
// smears, the strongest in the first frames: it used to be found only in
// frame 5, once the sweep slowed, and its refinements against the sharp
// model put it 5-7 px off in every fast stretch.
TEST(SmearedSequence, APictureSweptPastTheCameraIsFoundInTheSmearAndHeld) {
    REQUIRE_DOC_FILE(picture, "starry_night.jpg");
    REQUIRE_DOC_FILE(background, "left.jpg");
    const cv::Mat image = cv::imread(picture.string());
    const synth::Sequence seq(image, synth::Condition::MotionBlur, 36, {640, 480}, 1000,
                              synth::Look{cv::imread(background.string()), true, 0.25});
    Tracker tracker({make_target("P", image, 0.2f, {}, "starry_night")});
    int first_found = -1, precise = 0;
    for (int i = 0; i < seq.size(); ++i) {
        const synth::SynthFrame f = seq.frame(i);
        const TargetResult& r = tracker.process(f.image, 1 / 30.0).targets[0];
        if (r.state != TargetState::Found) continue;
        if (first_found < 0) first_found = i;
        precise += r.located && mean_corner_error(r.corners, *f.truth) <= 5.0;
    }
    EXPECT_GE(first_found, 0);
    EXPECT_LE(first_found, 2);
    // 31 of its 35 found frames within 5 px (27 when it was refined
    // against the sharp model).
    EXPECT_GE(precise, 30);
}

// Clutter photographs swept the same way, with pictures loaded: the copies
// smeared along the sweep must not find them there.
TEST(SmearedSequence, NothingIsFoundInSweptClutter) {
    std::vector<TargetModel> targets;
    for (const char* name : {"starry_night.jpg", "messi5.jpg", "fruits.jpg", "LinuxLogo.jpg"}) {
        REQUIRE_DOC_FILE(picture, name);
        targets.push_back(make_target(name, cv::imread(picture.string()), 0.2f, {}, name));
    }
    Tracker tracker(std::move(targets));
    for (const char* name : {"board.jpg", "left.jpg", "imageTextN.png"}) {
        REQUIRE_DOC_FILE(background, name);
        const synth::Sequence seq(cv::Mat(), synth::Condition::TargetFree, 12, {640, 480}, 3,
                                  synth::Look{cv::imread(background.string()), true, 0.25});
        tracker.reset();
        for (int i = 0; i < seq.size(); ++i) {
            cv::Mat swept;
            smear(seq.frame(i).image, Smear{10.0 * i, 16}, swept);
            for (const TargetResult& r : tracker.process(swept, 1 / 30.0).targets)
                EXPECT_FALSE(r.located) << name << " frame " << i;
        }
    }
}

}  // namespace
