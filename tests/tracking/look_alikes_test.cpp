// Pictures the tracker cannot tell apart are found, and distinct ones are
// not: the same picture tinted, darkened or at another size against
// itself, and the demo's 23 real pictures against each other.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "scenefile/temp_content.hpp"
#include "tracking/look_alikes.hpp"

namespace {

using namespace tracking;
namespace fs = std::filesystem;

// Checks look-alike detection on two levels: find_look_alikes on pairs of images in memory, and
// look_alike_warnings on named picture files. The first test derives copies from one demo picture
// and expects one pair or none. The second runs the whole demo folder, then adds a tinted copy and
// an unreadable file to the same list and expects a single warning.
const fs::path kTargets = fs::path(ARPRINT_SOURCE_DIR) / "content/demo/targets";

// imread returns an empty image on failure instead of throwing, and IMREAD_COLOR always gives
// three 8-bit channels, which the Vec3b access below relies on.
cv::Mat demo_picture(const char* name) {
    return cv::imread((kTargets / name).string(), cv::IMREAD_COLOR);
}

TEST(LookAlikes, TheSamePictureInAnotherColourOrSizeIsFound) {
    const cv::Mat a = demo_picture("seq1_rocket.png");  // a mural: not symmetric
    ASSERT_FALSE(a.empty());
    // clang-format off
    const struct { const char* name; std::function<cv::Mat()> copy; bool alike; } cases[] = {
        {"itself", [&] { return a.clone(); }, true},
        {"channels swapped", [&] { cv::Mat m; cv::cvtColor(a, m, cv::COLOR_BGR2RGB); return m; }, true},
        {"darkened", [&] { cv::Mat m; a.convertTo(m, -1, 0.6, 10); return m; }, true},
        {"grey", [&] { cv::Mat m; cv::cvtColor(a, m, cv::COLOR_BGR2GRAY); return m; }, true},
        {"half size", [&] { cv::Mat m; cv::resize(a, m, {}, 0.5, 0.5, cv::INTER_AREA); return m; }, true},
        {"mirrored", [&] { cv::Mat m; cv::flip(a, m, 1); return m; }, false},
        {"cropped to another shape", [&] { return a(cv::Rect(0, 0, 256, 160)).clone(); }, false},
        {"another picture", [] { return demo_picture("target_a.png"); }, false},
        {"flat grey", [] { return cv::Mat(256, 256, CV_8UC3, cv::Scalar::all(128)); }, false},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Two images form one pair, so a match counts once, not once in each direction. The grey
        // copy has a single channel, so mixed channel counts must be accepted.
        EXPECT_EQ(find_look_alikes({a, c.copy()}).size(), c.alike ? 1u : 0u);
    }
}

TEST(LookAlikes, TheDemoPicturesAreAllDistinctAndWarningsNameBothTargets) {
    std::vector<std::pair<std::string, fs::path>> targets;
    for (const auto& e : fs::directory_iterator(kTargets))
        if (e.path().extension() == ".png") targets.emplace_back(e.path().stem(), e.path());
    // Keeps the next check from passing on an empty folder; update the number when demo pictures
    // are added or removed.
    ASSERT_EQ(targets.size(), 23u);
    EXPECT_TRUE(look_alike_warnings(targets).empty());

    probe::TempContent dir;
    cv::Mat tinted = demo_picture("fx2_slides.png");
    // Raises blue only, clamped: 240 + 30 gives 255 rather than wrapping round to 14.
    tinted.forEach<cv::Vec3b>(
        [](cv::Vec3b& p, const int*) { p[0] = cv::saturate_cast<uchar>(p[0] + 30); });
    cv::imwrite((dir.dir() / "tinted.png").string(), tinted);
    // A file that cannot be decoded must neither stop the comparison nor add a warning of its own.
    dir.write("broken.png", "not a picture");
    targets.emplace_back("Seq1_Tinted", dir.dir() / "tinted.png");
    targets.emplace_back("Broken", dir.dir() / "broken.png");
    const auto warnings = look_alike_warnings(targets);
    ASSERT_EQ(warnings.size(), 1u);
    // rfind from position 0 tests for a prefix. The names come in list order, the demo picture
    // before the copy appended later.
    EXPECT_EQ(warnings[0].rfind("warning: targets fx2_slides and Seq1_Tinted look alike", 0), 0u)
        << warnings[0];
}

}  // namespace
