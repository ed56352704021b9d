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
    [](const auto& test) { return std::string(test.param.name); });
// clang-format on

// A block growing over the picture's right half, to the end of a 90-frame
// sequence: the points under it must not drag the quad off, neither in
// tracking nor in the refinement of a tracked target (a refinement at full
// resolution only put it 13 px off in seed 2's last frames).
TEST(Occlusion, AHalfCoveredPictureKeepsItsQuadToTheEnd) {
    for (std::uint64_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        const cv::Mat picture = synth::make_picture({400, 300}, seed);
        Tracker tracker({make_target("P", picture, 0.2f, {}, "P")});
        const synth::Sequence seq(picture, Condition::Occlusion, 90, {640, 480}, seed);
        for (int i = 0; i < seq.size(); ++i) {
            const synth::SynthFrame f = seq.frame(i);
            const TargetResult& r = tracker.process(f.image, 1 / 30.0).targets[0];
            if (i < 2) continue;  // found in frame 1 (K = 2)
            ASSERT_TRUE(r.located) << "frame " << i;
            EXPECT_LT(mean_corner_error(r.corners, *f.truth), 5.0) << "frame " << i;
        }
    }
}

// Twenty targets loaded; some of them shown, one per quarter of a
// 1280 x 960 frame, each as a slightly skewed 480 x 360 quad.
class ManyTargets : public ::testing::Test {
protected:
    ManyTargets() {
        for (int i = 0; i < 20; ++i) {
            pictures.push_back(synth::make_picture({400, 300}, 50 + unsigned(i)));
            models.push_back(make_target("T" + std::to_string(i), pictures.back(), 0.2f, {}, "T"));
        }
        for (int k = 0; k < 4; ++k) {
            const cv::Point2f o(float(60 + (k % 2) * 640), float(90 + (k / 2) * 480));
            truth.push_back(
                {o, o + cv::Point2f(480, 20), o + cv::Point2f(470, 370), o + cv::Point2f(5, 360)});
        }
    }
    cv::Mat frame_with(const std::vector<int>& shown) const {
        cv::Mat frame = synth::make_background({1280, 960}, 50);
        const cv::Point2f src[4] = {{0, 0}, {400, 0}, {400, 300}, {0, 300}};
        for (std::size_t k = 0; k < shown.size(); ++k) {
            cv::Mat warped, mask;
            const cv::Mat H = cv::getPerspectiveTransform(src, truth[k].data());
            cv::warpPerspective(pictures[std::size_t(shown[k])], warped, H, frame.size());
            cv::warpPerspective(cv::Mat(300, 400, CV_8U, cv::Scalar(255)), mask, H, frame.size());
            warped.copyTo(frame, mask > 127);
        }
        return frame;
    }
    // Whether exactly the `shown` targets are found, each on its quad.
    void expect_found(const FrameResult& r, const std::vector<int>& shown, int frame) const {
        for (int t = 0; t < 20; ++t) {
            const auto at = std::find(shown.begin(), shown.end(), t);
            const TargetResult& tr = r.targets[std::size_t(t)];
            EXPECT_EQ(tr.state == TargetState::Found, at != shown.end()) << t << " frame " << frame;
            if (at == shown.end() || !tr.located) continue;
            EXPECT_LT(mean_corner_error(tr.corners, truth[std::size_t(at - shown.begin())]), 2.0)
                << t << " frame " << frame;
        }
    }
    std::vector<cv::Mat> pictures;
    std::vector<TargetModel> models;
    std::vector<Quad> truth;
};

TEST_F(ManyTargets, FourInViewAreFoundAndTrackedTogether) {
    const std::vector<int> shown{2, 7, 11, 19};
    const cv::Mat frame = frame_with(shown);
    Tracker tracker(std::move(models));
    tracker.process(frame, 1 / 30.0);  // all located in frame 0, found in frame 1
    for (int i = 1; i < 4; ++i)
        expect_found(tracker.process(frame, 1 / 30.0), shown, i);
}

TEST_F(ManyTargets, PicturesEnteringWhileOneIsTrackedAreFoundWithinTheDetectionInterval) {
    Tracker tracker(std::move(models));
    const cv::Mat one = frame_with({2}), four = frame_with({2, 7, 11, 19});
    for (int i = 0; i < 5; ++i)
        tracker.process(one, 1 / 30.0);  // target 2 found and tracked
    // From frame 5 all four are in view. Detection runs in every third frame
    // while something is tracked: one of frames 5 to 7 sees the newcomers,
    // and they are found in the frame after, by frame 8 at the latest.
    for (int i = 5; i < 8; ++i)
        tracker.process(four, 1 / 30.0);
    expect_found(tracker.process(four, 1 / 30.0), {2, 7, 11, 19}, 8);
}

}  // namespace
