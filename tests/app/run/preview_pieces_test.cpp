// The pieces of `render --preview` that need no renderer: the pose flag,
// the virtual print and which scene holds the target.

#include <gtest/gtest.h>

#include <cmath>

#include <opencv2/imgproc.hpp>

#include "app/run/clip_camera.hpp"
#include "app/run/preview_pose.hpp"
#include "app/run/preview_print.hpp"
#include "app/run/preview_target.hpp"
#include "scenefile/temp_content.hpp"
#include "support/case_name.hpp"

namespace {

// Checks three helpers through their return values and problem texts. Pose strings and target
// choices are run as tables of cases, where a refused case must also explain itself. The print
// tests draw a four-coloured square through the same chain: a pose becomes a tracker pose, which
// is projected with the camera's intrinsics onto a grey frame. They then measure the result by
// scanning single rows and columns for pixels that are not grey. Target choices are looked up in a
// small content folder written afresh for each case.
struct PoseCase {
    const char* name;
    const char* text;
    bool ok;
    double tilt = 0, yaw = 0;
    double distance = 0;    // 0: left to the default
    const char* said = "";  // part of the problem when refused
};

class PreviewPoseFlag : public ::testing::TestWithParam<PoseCase> {};

TEST_P(PreviewPoseFlag, ReadsOrRefuses) {
    const PoseCase& c = GetParam();
    std::string problem;
    const auto pose = app::parse_preview_pose(c.text, problem);
    // The assertion ends the case on a mismatch, so the code below can rely on pose being set
    // exactly when c.ok is true.
    ASSERT_EQ(pose.has_value(), c.ok) << problem;
    if (!pose) {
        EXPECT_NE(problem.find(c.said), std::string::npos) << problem;
        // A refusal has to quote the whole flag as typed, not just the bad part: for 10deg,0 the
        // message must contain "10deg,0" in its quotes.
        EXPECT_NE(problem.find(std::string("\"") + c.text + "\""), std::string::npos) << problem;
        return;
    }
    EXPECT_EQ(pose->tilt_deg, c.tilt);
    EXPECT_EQ(pose->yaw_deg, c.yaw);
    // An absent distance is compared as 0, the table's mark for a default. The two can't be
    // confused, because the parser is expected to refuse an explicit 0 (ZeroDistance).
    EXPECT_EQ(pose->distance_m.value_or(0.0), c.distance);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, PreviewPoseFlag, ::testing::Values(
    PoseCase{.name = "TiltYaw", .text = "30,-15", .ok = true, .tilt = 30, .yaw = -15},
    PoseCase{.name = "WithDistance", .text = "0,0,0.5", .ok = true, .distance = 0.5},
    PoseCase{.name = "SpacesAndPlus", .text = " +10 , 5 ,1", .ok = true, .tilt = 10, .yaw = 5, .distance = 1},
    PoseCase{.name = "Steepest", .text = "80,-80", .ok = true, .tilt = 80, .yaw = -80},
    PoseCase{.name = "OneValue", .text = "30", .ok = false, .said = "expected tilt,yaw"},
    PoseCase{.name = "FourValues", .text = "1,2,3,4", .ok = false, .said = "expected tilt,yaw"},
    PoseCase{.name = "Empty", .text = "", .ok = false, .said = "expected tilt,yaw"},
    PoseCase{.name = "EmptyPart", .text = "10,,1", .ok = false, .said = "expected tilt,yaw"},
    PoseCase{.name = "Word", .text = "up,0", .ok = false, .said = "expected tilt,yaw"},
    PoseCase{.name = "TrailingText", .text = "10deg,0", .ok = false, .said = "expected tilt,yaw"},
    PoseCase{.name = "NotANumber", .text = "nan,0", .ok = false, .said = "expected tilt,yaw"},
    PoseCase{.name = "Infinite", .text = "0,inf", .ok = false, .said = "expected tilt,yaw"},
    PoseCase{.name = "EdgeOnTilt", .text = "90,0", .ok = false, .said = "tilt from -80 to 80"},
    PoseCase{.name = "EdgeOnYaw", .text = "0,-81", .ok = false, .said = "yaw from -80 to 80"},
    PoseCase{.name = "ZeroDistance", .text = "0,0,0", .ok = false, .said = "greater than 0"},
    PoseCase{.name = "NegativeDistance", .text = "0,0,-1", .ok = false, .said = "greater than 0"},
    PoseCase{.name = "FarthestDistance", .text = "0,0,100", .ok = true, .distance = 100},
    PoseCase{.name = "BeyondFloats", .text = "0,0,1e300", .ok = false, .said = "at most 100"}),
    testing_support::CaseName{});
// clang-format on

// A picture whose four quadrants have their own colour (BGR), to see where
// each corner of the print went.
cv::Mat quadrants(int side) {
    // The matrix starts uninitialised and only the four squares fill it, so side must be even: 256
    // gives h = 128 and full cover, while an odd side would leave the last row and column unset.
    cv::Mat m(side, side, CV_8UC3);
    const int h = side / 2;
    m(cv::Rect(0, 0, h, h)).setTo(cv::Scalar(0, 0, 255));    // top-left red
    m(cv::Rect(h, 0, h, h)).setTo(cv::Scalar(0, 255, 0));    // top-right green
    m(cv::Rect(h, h, h, h)).setTo(cv::Scalar(255, 0, 0));    // bottom-right blue
    m(cv::Rect(0, h, h, h)).setTo(cv::Scalar(0, 255, 255));  // bottom-left yellow
    return m;
}

// The match is exact, so a pixel even one step off this grey counts as print. That is why the
// picture's own colours must stay clear of 128, 128, 128.
bool is_background(const cv::Vec3b& p) {
    return p == cv::Vec3b(128, 128, 128);
}

// The print's extent along one row or column: first and last pixel that
// is not background.
std::pair<int, int> extent(const cv::Mat& line) {
    // A line with no print on it returns -1 for both ends, which the width and height helpers
    // below would turn into an extent of 0.
    int first = -1, last = -1;
    for (int i = 0; i < static_cast<int>(line.total()); ++i)
        if (!is_background(line.at<cv::Vec3b>(i))) {
            // The first hit is kept while last moves on with each hit, so a grey gap inside the
            // print would not shorten the extent.
            if (first < 0) first = i;
            last = i;
        }
    return {first, last};
}

// When the print is refused, rgb stays empty and problem holds the reason; tests check for
// emptiness before they read pixels.
struct PrintedFrame {
    cv::Mat rgb;
    std::string problem;
};

PrintedFrame print_at(const app::PreviewPose& pose, cv::Size frame = {720, 1280}) {
    const cv::Matx33d intrinsics = app::camera_matching_renderer(frame).matrix(frame);
    // The distance at which a 0.21 m print spans half the frame's width, used when the pose names
    // none. The 0.21 here must equal the width given to virtual_print below, or the expected pixel
    // positions no longer hold.
    const double half = app::half_frame_distance(0.21, intrinsics(0, 0), frame.width);
    PrintedFrame out;
    const auto rgb = app::virtual_print({quadrants(256), 0.21}, app::tracker_pose(pose, half),
                                        intrinsics, frame, out.problem);
    if (rgb) out.rgb = *rgb;
    return out;
}

TEST(PreviewPrint, FacingTheCameraItFillsHalfTheWidthCentredAndUpright) {
    const PrintedFrame p = print_at({});
    ASSERT_FALSE(p.rgb.empty()) << p.problem;
    // Half of 720 is 360 pixels, centred: columns 180 to 539. Row 640 is the middle of the 1280
    // rows.
    const auto [left, right] = extent(p.rgb.row(640));
    EXPECT_NEAR(left, 180, 1);
    EXPECT_NEAR(right, 539, 1);
    // The print is square, so it is also 360 pixels tall: 640 - 180 = 460 down to 819.
    const auto [top, bottom] = extent(p.rgb.col(360));
    EXPECT_NEAR(top, 460, 1);
    EXPECT_NEAR(bottom, 819, 1);
    // RGB: red top-left, blue bottom-right, as on the picture.
    EXPECT_EQ(p.rgb.at<cv::Vec3b>(500, 220), cv::Vec3b(255, 0, 0));
    // Row 780 and column 500 lie below and right of the centre (640, 360). The quadrant was
    // painted as BGR (255, 0, 0), so reading (0, 0, 255) also proves that the channels were
    // swapped.
    EXPECT_EQ(p.rgb.at<cv::Vec3b>(780, 500), cv::Vec3b(0, 0, 255));
}

// Fixes the signs of the angles: a positive tilt moves the top edge away, a positive yaw the right
// edge.
TEST(PreviewPrint, TiltAndYawTurnTheNamedEdgeAway) {
    // An edge farther from the camera is drawn shorter.
    const auto width_at = [](const cv::Mat& rgb, int row) {
        const auto [l, r] = extent(rgb.row(row));
        return r - l;
    };
    const auto height_at = [](const cv::Mat& rgb, int col) {
        const auto [t, b] = extent(rgb.col(col));
        return b - t;
    };
    const PrintedFrame tilted = print_at({.tilt_deg = 40});
    ASSERT_FALSE(tilted.rgb.empty()) << tilted.problem;
    const auto [top, bottom] = extent(tilted.rgb.col(360));
    // Both rows are measured 3 pixels inside the print, so the comparison doesn't hang on the
    // outermost row of pixels.
    EXPECT_LT(width_at(tilted.rgb, top + 3), width_at(tilted.rgb, bottom - 3));
    const PrintedFrame turned = print_at({.yaw_deg = 40});
    ASSERT_FALSE(turned.rgb.empty()) << turned.problem;
    const auto [left, right] = extent(turned.rgb.row(640));
    EXPECT_LT(height_at(turned.rgb, right - 3), height_at(turned.rgb, left + 3));
}

TEST(PreviewPrint, TooCloseForItsTiltIsRefused) {
    const PrintedFrame p = print_at({.tilt_deg = 80, .distance_m = 0.1});
    EXPECT_TRUE(p.rgb.empty());
    EXPECT_NE(p.problem.find("behind the camera"), std::string::npos) << p.problem;
}

struct TargetCase {
    const char* name;
    const char* targets;  // build.json's list
    const char* asked;
    int scene;  // -1: refused
    const char* said = "";
};

class PreviewTargetChoice : public ::testing::TestWithParam<TargetCase> {};

// Scene 0 names only Other; scene 1 holds Target_A inside a prefab and
// Target_B directly; Unused is declared and held by no scene.
TEST_P(PreviewTargetChoice, FindsTheSceneOrSaysWhy) {
    const TargetCase& c = GetParam();
    probe::TempContent t;
    t.write("build.json", std::string(R"({"packageId": "p", "scenes": ["a.json", "b.json"],
        "targets": )") + c.targets +
                              "}");
    t.write("a.json", R"({"objects": [{"name": "O", "components": [
        {"type": "ImageTarget", "fields": {"targetName": "Other"}}]}]})");
    t.write("b.json", R"({"objects": [{"name": "Root", "children": [
        {"prefab": "prefabs/t.json", "name": "A"},
        {"name": "B", "components": [{"type": "ImageTarget", "fields": {"targetName": "Target_B"}}]}]}]})");
    // Target_A sits on a child of the prefab's root, and the prefab itself hangs below Root, so
    // finding it takes a search through both nested children and prefabs.
    t.write("prefabs/t.json", R"({"objects": [{"name": "T", "children": [{"name": "In",
        "components": [{"type": "ImageTarget", "fields": {"targetName": "Target_A"}}]}]}]})");
    scenefile::Diagnostics diags;
    const auto content = scenefile::read_content(t.dir(), diags);
    ASSERT_TRUE(content);
    std::string problem;
    const auto found = app::find_preview_target(*content, c.asked, problem);
    // A scene of -1 expects a refusal; any other value is the index into build.json's scenes, so
    // b.json is 1.
    ASSERT_EQ(found.has_value(), c.scene >= 0) << problem;
    if (found) {
        EXPECT_EQ(found->scene, c.scene);
        EXPECT_EQ(found->spec->name, c.asked);
    } else {
        EXPECT_NE(problem.find(c.said), std::string::npos) << problem;
    }
}

// Unused separates a target that no scene holds from one that was never declared. The order
// matters, since the Unknown case expects the names listed in it. The images are never written to
// the folder, so reading the content must succeed without them.
constexpr const char* kTargets = R"([{"name": "Other", "image": "o.png", "width": 0.2},
    {"name": "Target_A", "image": "a.png", "width": 0.2},
    {"name": "Target_B", "image": "b.png", "width": 0.2},
    {"name": "Unused", "image": "u.png", "width": 0.2}])";

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, PreviewTargetChoice, ::testing::Values(
    TargetCase{.name = "FirstSceneHoldingIt", .targets = kTargets, .asked = "Other", .scene = 0},
    TargetCase{.name = "InsideAPrefab", .targets = kTargets, .asked = "Target_A", .scene = 1},
    TargetCase{.name = "OnASceneObject", .targets = kTargets, .asked = "Target_B", .scene = 1},
    TargetCase{.name = "Misspelt", .targets = kTargets, .asked = "Target_a", .scene = -1, .said = R"(found "Target_a", did you mean "Target_A"?)"},
    TargetCase{.name = "Unknown", .targets = kTargets, .asked = "Poster", .scene = -1, .said = "expected a target of build.json (Other, Target_A, Target_B, Unused)"},
    TargetCase{.name = "HeldByNoScene", .targets = kTargets, .asked = "Unused", .scene = -1, .said = R"(no scene of the build has an ImageTarget with targetName "Unused")"},
    TargetCase{.name = "NoTargets", .targets = "[]", .asked = "Target_A", .scene = -1, .said = "build.json declares no targets"}),
    testing_support::CaseName{});
// clang-format on

}  // namespace
