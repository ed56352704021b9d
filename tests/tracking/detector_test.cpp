// Which targets a detection matches again: among many loaded targets the
// vote is close, and a distractor that chance voted for first must not
// hide the picture behind it; the number matched again stays capped.

#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include "tracking/detector.hpp"
#include "tracking/doc_data.hpp"
#include "tracking/synth/sequence.hpp"
#include "tracking/tracker.hpp"

namespace {

using namespace tracking;

constexpr int kPictureRows = 40;
constexpr int kInView = 24;   // of the picture's features
constexpr int kTwinned = 16;  // of those, with a near copy in a distractor
constexpr int kDistractorRows = 60;
constexpr int kChanceVotes = 30;

// A target of `rows` features on a grid of a 200 x 150 model, SIFT-like
// rows (whole numbers 0..255) far apart from each other.
TargetModel synthetic_target(int rows, std::uint64_t seed) {
    TargetModel m;
    m.image = cv::Mat(150, 200, CV_8U, cv::Scalar(128));
    m.descriptors.create(rows, kDescriptorSize, CV_8U);
    cv::RNG rng(seed);
    rng.fill(m.descriptors, cv::RNG::UNIFORM, 0, 256);
    for (int i = 0; i < rows; ++i)
        m.keypoints.emplace_back(
            cv::Point2f(10.0f + 20.0f * float(i % 9), 10.0f + 16.0f * float(i / 9)), 4.0f);
    return m;
}

struct Scene {
    std::vector<TargetModel> models;  // the picture first
    FrameFeatures frame;
};

void add_feature(FrameFeatures& f, const cv::Mat& row, cv::Point2f at, cv::RNG& rng) {
    cv::Mat noisy;
    row.convertTo(noisy, CV_32F);
    cv::Mat noise(1, kDescriptorSize, CV_32F);
    rng.fill(noise, cv::RNG::NORMAL, 0, 4);
    f.descriptors.push_back(cv::Mat(noisy + noise));
    f.keypoints.emplace_back(at, 4.0f);
}

// The picture seen at 1.5 times its size (or not at all), `twinned` of
// its features in view with a near copy in some distractor (so the vote
// over all targets refuses them), and `chance` distractors each voted for
// more often than the picture, by features strewn over the frame.
Scene scene(bool picture_in_view, int chance, int twinned = 16) {
    Scene s;
    s.models.push_back(synthetic_target(kPictureRows, 1));
    for (int k = 0; k < twinned; ++k) {
        TargetModel twin = synthetic_target(20, 100 + std::uint64_t(k));
        s.models[0].descriptors.row(k).copyTo(twin.descriptors.row(0));
        s.models.push_back(twin);
    }
    for (int k = 0; k < chance; ++k)
        s.models.push_back(synthetic_target(kDistractorRows, 200 + std::uint64_t(k)));
    cv::RNG rng(7);
    if (picture_in_view)
        for (int i = 0; i < kInView; ++i)
            add_feature(s.frame, s.models[0].descriptors.row(i),
                        s.models[0].keypoints[std::size_t(i)].pt * 1.5f + cv::Point2f(100, 80),
                        rng);
    for (int k = 0; k < chance; ++k)
        for (int i = 0; i < kChanceVotes - k; ++i)
            add_feature(s.frame, s.models[std::size_t(1 + twinned + k)].descriptors.row(i),
                        {rng.uniform(0.0f, 640.0f), rng.uniform(0.0f, 480.0f)}, rng);
    return s;
}

std::vector<std::optional<Detection>> detect(const Scene& s, const TrackerSettings& settings) {
    const Detector detector(s.models, settings);
    const std::vector<char> wanted(s.models.size(), 1);
    return detector.detect(cv::Mat(480, 640, CV_8U, cv::Scalar(0)), s.frame, wanted, false);
}

TEST(Detector, FindsThePictureBehindDistractorsVotedForFirstUpToTheCap) {
    // clang-format off
    const struct { int recheck; bool in_view; int chance; bool found; } cases[] = {
        {3, true, 0, true},   // the picture is voted for first
        {3, true, 1, true},   // behind one distractor that does not fit
        {3, true, 2, true},   // behind two: the last the cap lets through
        {3, true, 3, false},  // behind three: not matched again, the vote alone too little
        {1, true, 1, false},  // a cap of one: behind one is too far
        {3, false, 3, false}, // no picture: the distractors' chance matches fit nothing
    };
    // clang-format on
    for (const auto& c : cases) {
        TrackerSettings settings;
        settings.recheck = c.recheck;
        const Scene s = scene(c.in_view, c.chance);
        const auto found = detect(s, settings);
        const std::string name = "recheck " + std::to_string(c.recheck) + ", in view " +
                                 std::to_string(c.in_view) + ", behind " + std::to_string(c.chance);
        EXPECT_EQ(found[0].has_value(), c.found) << name;
        for (std::size_t t = 1; t < found.size(); ++t)
            EXPECT_FALSE(found[t].has_value()) << name << ": target " << t;
        if (found[0]) {
            EXPECT_GE(found[0]->inliers, kInView - 2) << name;
        }
    }
}

// Among many targets a tilted picture keeps a few votes only (the rest
// crowded out): it is matched again from `recheck_votes` votes on.
TEST(Detector, RechecksAPictureWithFewVotes) {
    const Scene s = scene(true, 0, kInView - 3);  // three votes
    for (const int least : {2, 3, 4}) {
        TrackerSettings settings;
        settings.recheck_votes = least;
        EXPECT_EQ(detect(s, settings)[0].has_value(), least <= 3) << least;
    }
}

// Real clutter with ten real pictures loaded and none in view: rechecking
// more candidates, from fewer votes, fits none of them there.
TEST(Detector, FindsNothingInClutterWithTenPicturesLoaded) {
    const char* pictures[] = {
        "starry_night.jpg", "graf1.png",     "messi5.jpg",      "building.jpg", "fruits.jpg",
        "squirrel_cls.jpg", "LinuxLogo.jpg", "opencv-logo.png", "sudoku.png",   "cards.png"};
    std::vector<TargetModel> models;
    for (const char* p : pictures) {
        REQUIRE_DOC_FILE(file, p);
        models.push_back(make_target(p, cv::imread(file.string()), 0.2f, {}, p));
    }
    Tracker tracker(std::move(models));
    for (const char* clutter : {"board.jpg", "box_in_scene.png", "imageTextN.png"}) {
        REQUIRE_DOC_FILE(background, clutter);
        const synth::Sequence seq(cv::imread(background.string()), synth::Condition::TargetFree, 6,
                                  {640, 480}, 11,
                                  synth::Look{cv::imread(background.string()), true, 0.3});
        tracker.reset();
        for (int i = 0; i < seq.size(); ++i)
            for (const TargetResult& r : tracker.process(seq.frame(i).image, 1 / 30.0).targets)
                EXPECT_FALSE(r.located) << clutter << ", frame " << i;
    }
}

}  // namespace
