// The appearance check: the frame under a pose must look like the picture,
// whatever the exposure, and a pose off the picture must not, while a
// picture half covered keeps about half of its cells.

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "tracking/appearance.hpp"
#include "tracking/synth/sequence.hpp"

namespace {

using namespace tracking;

struct View {
    const char* name;
    double shift;  // of the pose against the picture, as a share of its width
    double gain;   // of the frame's exposure
    double cover;  // share of the picture covered from the right by a flat block
    double at_least, at_most;
};

class Appearance : public ::testing::TestWithParam<View> {};

TEST_P(Appearance, ScoresTheShareOfCellsThatStillLookLikeThePicture) {
    const View& v = GetParam();
    TargetModel model;
    cv::cvtColor(synth::make_picture({400, 300}, 5), model.image, cv::COLOR_BGR2GRAY);
    const std::vector<TargetModel> models{model};
    // The picture at 160 x 120 px in a 640 x 480 frame of other texture.
    cv::Mat frame;
    cv::cvtColor(synth::make_background({640, 480}, 5), frame, cv::COLOR_BGR2GRAY);
    const cv::Matx33d h(0.4, 0, 200, 0, 0.4, 150, 0, 0, 1);
    cv::warpPerspective(model.image, frame, h, frame.size(), cv::INTER_AREA,
                        cv::BORDER_TRANSPARENT);
    if (v.cover > 0)
        frame(cv::Rect(200 + int(160 * (1 - v.cover)), 150, int(160 * v.cover) + 1, 120)).setTo(90);
    frame.convertTo(frame, -1, v.gain);
    const cv::Matx33d posed = cv::Matx33d(1, 0, v.shift * 160, 0, 1, 0, 0, 0, 1) * h;
    AppearanceCheck check(models);
    const double a = check.agreement(0, frame, posed);
    EXPECT_GE(a, v.at_least);
    EXPECT_LE(a, v.at_most);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Poses, Appearance, ::testing::Values(
    View{.name = "True",              .shift = 0,    .gain = 1,   .cover = 0,   .at_least = 0.9,  .at_most = 1},
    View{.name = "TrueUnderDimLight", .shift = 0,    .gain = 0.4, .cover = 0,   .at_least = 0.9,  .at_most = 1},
    View{.name = "TwoPixelsOff",      .shift = 0.0125, .gain = 1, .cover = 0,   .at_least = 0.8,  .at_most = 1},
    View{.name = "HalfCovered",       .shift = 0,    .gain = 1,   .cover = 0.5, .at_least = 0.4,  .at_most = 0.7},
    View{.name = "AFifthOff",         .shift = 0.2,  .gain = 1,   .cover = 0,   .at_least = 0,    .at_most = 0.25}),
    [](const auto& test) { return std::string(test.param.name); });
// clang-format on

TEST(Appearance, AFlatPictureCannotBeToldApartAndIsNotRefused) {
    TargetModel paper;
    paper.image = cv::Mat(300, 400, CV_8U, cv::Scalar(240));
    const std::vector<TargetModel> models{paper};
    AppearanceCheck check(models);
    const cv::Mat frame(480, 640, CV_8U, cv::Scalar(30));
    EXPECT_EQ(check.agreement(0, frame, cv::Matx33d(0.4, 0, 200, 0, 0.4, 150, 0, 0, 1)), 1.0);
}

}  // namespace
