// Detection on real photographs: an object in clutter, and a known
// viewpoint change with its ground-truth homography.

#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include "tracking/doc_data.hpp"
#include "tracking/quad.hpp"
#include "tracking/synth/sequence.hpp"
#include "tracking/tracker.hpp"

namespace {

using namespace tracking;

TEST(Photos, FindsTheBoxInTheClutteredScene) {
    REQUIRE_DOC_FILE(box, "box.png");
    REQUIRE_DOC_FILE(scene, "box_in_scene.png");
    const TrackerSettings settings;
    Tracker tracker({load_target("box", box, 0.1f, settings)}, settings);
    const cv::Mat frame = read_grey(scene);
    const FrameResult& r = tracker.process(frame, 1 / 30.0);
    ASSERT_TRUE(r.error.empty());
    ASSERT_TRUE(r.targets[0].located);
    // The cereal box lies tilted left of centre, under the book; its corners
    // read off the photograph by eye, to within a few pixels.
    const Quad by_eye{cv::Point2f{118, 161}, {285, 175}, {268, 298}, {90, 272}};
    EXPECT_LT(mean_corner_error(r.targets[0].corners, by_eye), 8.0);
    EXPECT_TRUE(sane_quad(r.targets[0].corners, 20));
    EXPECT_GT(r.targets[0].points, 15);
}

// Real pictures among real clutter, filmed with the camera look, that the
// tracker used to lose: a pattern of repeated card faces at 25 % of the
// frame's width, which features of a 320 px model never matched; large
// lettering turning a full circle, whose points slid 5-20 px off within a
// few frames of each refinement; a photograph and a printed grid at 15 %
// of the width, too small for the half-size frame's features; the cards
// again while the light dims to 40 %, under which KLT lost most points on
// the white of the cards.
struct HardView {
    const char* picture;
    const char* background;
    double width;
    synth::Condition condition;
    int frames;
    std::uint64_t seed;
};

class HardViews : public ::testing::TestWithParam<HardView> {};

TEST_P(HardViews, AreHeldWithinFivePixels) {
    const HardView& c = GetParam();
    REQUIRE_DOC_FILE(picture, c.picture);
    REQUIRE_DOC_FILE(background, c.background);
    synth::Look look;
    look.background = cv::imread(background.string());
    look.camera = true;
    look.width = c.width;
    const cv::Mat image = cv::imread(picture.string());
    const synth::Sequence seq(image, c.condition, c.frames, {640, 480}, c.seed, look);
    Tracker tracker({make_target("P", image, 0.2f, {}, c.picture)});
    int precise = 0;
    for (int i = 0; i < seq.size(); ++i) {
        const synth::SynthFrame f = seq.frame(i);
        const TargetResult& r = tracker.process(f.image, 1 / 30.0).targets[0];
        precise += r.located && mean_corner_error(r.corners, *f.truth) <= 5.0;
    }
    EXPECT_GE(precise, c.frames - 2);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Photos, HardViews, ::testing::Values(
    HardView{"cards.png", "left.jpg", 0.25, synth::Condition::Static, 12, 1009},
    HardView{"LinuxLogo.jpg", "left.jpg", 0.25, synth::Condition::Rotation, 36, 1006},
    HardView{"messi5.jpg", "aloeL.jpg", 0.15, synth::Condition::Static, 12, 1002},
    HardView{"sudoku.png", "aloeL.jpg", 0.15, synth::Condition::Static, 12, 1008},
    HardView{"cards.png", "imageTextN.png", 0.25, synth::Condition::Lighting, 36, 1009}),
    [](const auto& test) {
        const std::string name = test.param.picture;
        return name.substr(0, name.find('.')) + "_" +
               std::string(synth::condition_name(test.param.condition));
    });
// clang-format on

// Two renders of one model from nearly the same view, both loaded, the
// first in view: the second is not found on the first, nor beside it where
// its matches to the first fit a quad half on it (a full-resolution look
// around those matches once found it there in every frame).
TEST(Photos, ALookAlikeOfALocatedPictureIsNotFoundOnIt) {
    REQUIRE_DOC_FILE(first, "Blender_Suzanne1.jpg");
    REQUIRE_DOC_FILE(second, "Blender_Suzanne2.jpg");
    REQUIRE_DOC_FILE(background, "board.jpg");
    const cv::Mat shown = cv::imread(first.string());
    Tracker tracker({make_target("A", shown, 0.2f, {}, "A"),
                     make_target("B", cv::imread(second.string()), 0.2f, {}, "B")});
    const synth::Sequence seq(shown, synth::Condition::Static, 24, {640, 480}, 5,
                              synth::Look{cv::imread(background.string()), true, 0.3});
    for (int i = 0; i < seq.size(); ++i) {
        const FrameResult& r = tracker.process(seq.frame(i).image, 1 / 30.0);
        EXPECT_EQ(r.targets[1].state, TargetState::Lost) << "frame " << i;
        if (i > 0) {
            EXPECT_EQ(r.targets[0].state, TargetState::Found) << "frame " << i;
        }
    }
}

TEST(Photos, MapsGraf1OntoGraf3WithinTwoPixels) {
    REQUIRE_DOC_FILE(graf1, "graf1.png");
    REQUIRE_DOC_FILE(graf3, "graf3.png");
    REQUIRE_DOC_FILE(truth_file, "H1to3p.xml");
    cv::FileStorage fs(truth_file.string(), cv::FileStorage::READ);
    cv::Mat truth;
    fs["H13"] >> truth;
    ASSERT_FALSE(truth.empty());

    const TrackerSettings settings;
    Tracker tracker({load_target("graf", graf1, 0.3f, settings)}, settings);
    const FrameResult& r = tracker.process(cv::imread(graf3.string()), 1 / 30.0);
    ASSERT_TRUE(r.targets[0].located);
    const Quad expected = project(cv::Matx33d(truth), tracker.models()[0].original_corners());
    const double error = mean_corner_error(r.targets[0].corners, expected);
    EXPECT_LE(error, 2.0);
    RecordProperty("mean_corner_error_px", std::to_string(error));
}

}  // namespace
