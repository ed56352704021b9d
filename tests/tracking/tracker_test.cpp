// The tracker on synthetic sequences with exact ground truth: it holds the
// quad under motion, with the smoothing filter on, without keeping its first
// detection's error or lagging behind; and it finds and tracks several of
// many loaded targets at once.

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "tracking/quad.hpp"
#include "tracking/synth/sequence.hpp"
#include "tracking/tracker.hpp"

namespace {

using namespace tracking;
using synth::Condition;

struct MotionCase {
    const char* name;
    Condition condition;
    double min_precise;  // share of fully visible frames within 2 px
};

class Motion : public ::testing::TestWithParam<MotionCase> {};

TEST_P(Motion, TheQuadStaysOnThePicture) {
    const MotionCase& c = GetParam();
    const cv::Mat picture = synth::make_picture({400, 300}, 4);
    Tracker tracker({make_target("P", picture, 0.2f, {}, "P")});
    const synth::Sequence seq(picture, c.condition, 40, {640, 480}, 4);
    int frames = 0, precise = 0;
    double worst_late = 0;
    for (int i = 0; i < seq.size(); ++i) {
        const synth::SynthFrame f = seq.frame(i);
        const TargetResult& r = tracker.process(f.image, 1 / 30.0).targets[0];
        if (!f.fully_visible) continue;
        ++frames;
        const double error = r.located ? mean_corner_error(r.corners, *f.truth) : 1e9;
        precise += error <= 2.0;
        if (i >= 20) worst_late = std::max(worst_late, error);
    }
    EXPECT_GE(double(precise) / frames, c.min_precise);
    EXPECT_LT(worst_late, 5.0);  // no drift building up over the sequence
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Conditions, Motion, ::testing::Values(
    MotionCase{"Static", Condition::Static, 0.95},
    MotionCase{"Scale", Condition::Scale, 0.9},
    MotionCase{"Perspective", Condition::Perspective, 0.9},
    MotionCase{"Lighting", Condition::Lighting, 0.9},
    MotionCase{"Occlusion", Condition::Occlusion, 0.9},
    MotionCase{"Rotation", Condition::Rotation, 0.8}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(ManyTargets, FourOfTwentyInViewAreFoundAndTrackedTogether) {
    const TrackerSettings settings;
    std::vector<TargetModel> models;
    std::vector<cv::Mat> pictures;
    for (int i = 0; i < 20; ++i) {
        pictures.push_back(synth::make_picture({400, 300}, 50 + unsigned(i)));
        models.push_back(
            make_target("T" + std::to_string(i), pictures.back(), 0.2f, settings, "T"));
    }
    // Targets 2, 7, 11 and 19, one per quarter of a 1280 x 960 frame.
    const int shown[] = {2, 7, 11, 19};
    cv::Mat frame = synth::make_background({1280, 960}, 50);
    std::vector<Quad> truth;
    for (int k = 0; k < 4; ++k) {
        const cv::Point2f origin(float(60 + (k % 2) * 640), float(90 + (k / 2) * 480));
        const float w = 480, h = 360;
        const Quad q{origin, origin + cv::Point2f(w, 20), origin + cv::Point2f(w - 10, h + 10),
                     origin + cv::Point2f(5, h)};
        const cv::Point2f src[4] = {{0, 0}, {400, 0}, {400, 300}, {0, 300}};
        cv::Mat warped, mask;
        const cv::Mat H = cv::getPerspectiveTransform(src, q.data());
        cv::warpPerspective(pictures[std::size_t(shown[k])], warped, H, frame.size());
        cv::warpPerspective(cv::Mat(300, 400, CV_8U, cv::Scalar(255)), mask, H, frame.size());
        warped.copyTo(frame, mask > 127);
        truth.push_back(q);
    }
    Tracker tracker(std::move(models), settings);
    for (int i = 0; i < 4; ++i) {
        const FrameResult& r = tracker.process(frame, 1 / 30.0);
        if (i < 1) continue;
        for (int t = 0; t < 20; ++t) {
            const auto* at = std::find(std::begin(shown), std::end(shown), t);
            const bool in_view = at != std::end(shown);
            EXPECT_EQ(r.targets[std::size_t(t)].state == TargetState::Found, in_view)
                << t << " " << i;
            if (!in_view) continue;
            EXPECT_LT(mean_corner_error(r.targets[std::size_t(t)].corners,
                                        truth[std::size_t(at - std::begin(shown))]),
                      2.0)
                << t;
        }
    }
}

}  // namespace
