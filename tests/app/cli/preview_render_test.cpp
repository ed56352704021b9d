// `render --preview`: the target found on frame 0 in the new package, the
// content drawn over the print at a pose, and the usage errors.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "scenefile/json_text.hpp"
#include "scenefile/temp_content.hpp"
#include "support/case_name.hpp"
#include "support/shell_command.hpp"

namespace {

namespace fs = std::filesystem;
using scenefile::Json;
using testing_support::quote;

const fs::path kSource = ARPRINT_SOURCE_DIR;

testing_support::CommandOutcome arprint(const std::string& words, const fs::path& scratch) {
    return testing_support::run_captured(quote(ARPRINT_BINARY) + " " + words, scratch);
}

std::vector<Json> trace_lines(const fs::path& file) {
    std::vector<Json> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        lines.push_back(Json::parse(line));
    return lines;
}

bool names(const Json& list, const std::string& what) {
    return std::find(list.begin(), list.end(), what) != list.end();
}

// The package `arprint new` writes: splash, onboarding, Target_A.
TEST(RenderPreview, TheTargetIsFoundOnFrameZeroAndTheOnboardingNeverShows) {
    probe::TempContent scratch;
    const fs::path pkg = scratch.outside() / "pkg", out = scratch.outside() / "frames";
    ASSERT_EQ(arprint("new " + quote(pkg), scratch.outside()).code, 0);
    const auto r =
        arprint("render " + quote(pkg) + " --preview Target_A --frames 0..150 --every 50" +
                    " --size 90x160 --quiet --out " + quote(out) + " --report " +
                    quote(scratch.outside() / "page.html"),
                scratch.outside());
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "ok: 4 frames in " + out.string() + ", report " +
                         (scratch.outside() / "page.html").string() + "\n");
    const std::vector<Json> trace = trace_lines(out / "trace.jsonl");
    ASSERT_EQ(trace.size(), 151u);
    const Json& first = trace[0];
    EXPECT_EQ(first["scene"], 1);  // the main scene at once: the launch scene is skipped
    EXPECT_EQ(first["events"], Json::array({"found Target_A"}));
    EXPECT_TRUE(names(first["activated"], "Target_A/Content"));
    EXPECT_TRUE(names(first["deactivated"], "Canvas/PanelLogo"));
    // The splash hands over 2 s after its panel appears, which would restart
    // the onboarding: with the panel gone it never does.
    for (const Json& line : trace) {
        SCOPED_TRACE(line["frame"].dump());
        EXPECT_FALSE(line.contains("activated") && names(line["activated"], "Canvas/Panel_0"));
        EXPECT_FALSE(line.contains("deactivated") &&
                     names(line["deactivated"], "Target_A/Content"));
        EXPECT_FALSE(line.contains("errors"));
    }
}

// A package whose target's content is one red quad exactly as large as
// the print, hidden by a Timeline at 0.5 s: frame 0 shows the content,
// frame 30 the print alone, and the two must cover the same pixels.
void write_red_card_package(const probe::TempContent& t) {
    t.write("build.json", R"({"packageId": "p", "scenes": ["scenes/main.json"],
        "targets": [{"name": "Card", "image": "targets/card.png", "width": 0.2}]})");
    t.write("materials/Red.json",
            R"({"shader": "unlit/color", "colors": {"_Color": [1, 0, 0, 1]}})");
    t.write("scenes/main.json", R"({"objects": [
        {"name": "Camera", "components": [{"type": "Camera", "fields": {"fieldOfView": 50}},
                                          {"type": "TrackingBehaviour", "enabled": false}]},
        {"name": "Card", "components": [
            {"type": "ImageTarget", "fields": {"targetName": "Card"}},
            {"type": "Timeline", "fields": {"at": 0.5, "action": "Hide", "target": {"object": "Card/Face"}}}],
         "children": [{"name": "Face", "transform": {"scale": [0.2, 0.15, 1]}, "components": [
            {"type": "MeshRenderer", "fields": {"mesh": {"mesh": "builtin:quad"},
                                                "materials": [{"material": "Red"}]}}]}]}]})");
    // 4:3, so a print turned the wrong way round would show at its sides.
    cv::Mat picture = cv::imread((kSource / "content/demo/targets/target_b.png").string());
    cv::resize(picture, picture, cv::Size(400, 300));
    fs::create_directories(t.dir() / "targets");
    cv::imwrite((t.dir() / "targets/card.png").string(), picture);
}

cv::Mat red_pixels(const cv::Mat& bgr) {
    cv::Mat mask;
    cv::inRange(bgr, cv::Scalar(0, 0, 200), cv::Scalar(40, 40, 255), mask);
    return mask;
}

cv::Mat print_pixels(const cv::Mat& bgr) {
    cv::Mat grey;
    cv::inRange(bgr, cv::Scalar(128, 128, 128), cv::Scalar(128, 128, 128), grey);
    return 255 - grey;
}

TEST(RenderPreview, TheContentCoversThePrintAtThePose) {
    probe::TempContent t;
    write_red_card_package(t);
    struct Case {
        const char *pose, *size;
    };
    // A landscape and a square picture too: the camera's aspect follows
    // the picture's, whatever the scene's camera says.
    // clang-format off
    const Case cases[] = {
        {.pose = "0,0", .size = "360x640"},
        {.pose = "35,-25,0.45", .size = "360x640"},
        {.pose = "-50,40,0.6", .size = "360x640"},
        {.pose = "10,70", .size = "360x640"},
        {.pose = "25,30", .size = "640x360"},
        {.pose = "-20,-10,0.4", .size = "400x400"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pose) + " at " + c.size);
        const fs::path out = t.outside() / "frames";
        fs::remove_all(out);
        const auto r = arprint("render " + quote(t.dir()) + " --preview Card --pose " + c.pose +
                                   " --frames 0..30 --every 30 --size " + c.size +
                                   " --quiet --out " + quote(out),
                               t.outside());
        ASSERT_EQ(r.code, 0) << r.err;
        const cv::Mat content = red_pixels(cv::imread((out / "frame_000000.png").string()));
        const cv::Mat print = print_pixels(cv::imread((out / "frame_000030.png").string()));
        ASSERT_FALSE(content.empty() || print.empty());
        const int drawn = cv::countNonZero(content), printed = cv::countNonZero(print);
        EXPECT_GT(drawn, 2000);
        // Only the rims may differ (anti-aliasing, half-pixel rounding): a
        // content off the print, or a print of another size, differs by
        // thousands of pixels.
        cv::Mat differ;
        cv::bitwise_xor(content, print, differ);
        EXPECT_LT(cv::countNonZero(differ), printed / 50)
            << drawn << " red, " << printed << " printed";
    }
}

// Nearer than the camera's near clip plane the content is cut away: the
// default distance keeps clear of it, a distance asked for is warned of.
TEST(RenderPreview, APrintNearerThanTheNearClipIsWarnedOf) {
    probe::TempContent t;
    write_red_card_package(t);
    const auto run = [&](const std::string& pose) {
        return arprint("render " + quote(t.dir()) + " --preview Card --pose " + pose +
                           " --frames 0..0 --size 640x360 --out " + quote(t.outside() / pose),
                       t.outside());
    };
    const auto near = run("0,0,0.2");
    EXPECT_EQ(near.code, 0) << near.err;
    EXPECT_NE(near.err.find("warning: preview: the print comes within 0.200 m of the camera, "
                            "nearer than its nearClip 0.300 m: content there is cut away"),
              std::string::npos)
        << near.err;
    // Half a landscape frame's width would be 0.24 m away.
    const auto fitted = run("0,0");
    EXPECT_EQ(fitted.code, 0) << fitted.err;
    EXPECT_EQ(fitted.err.find("warning"), std::string::npos) << fitted.err;
}

// A target authored inactive (switched on by other content) is made active
// for the preview, which says so.
TEST(RenderPreview, AnInactiveTargetIsMadeActive) {
    probe::TempContent t;
    write_red_card_package(t);
    Json scene = Json::parse(testing_support::slurp(t.dir() / "scenes/main.json"));
    scene["objects"][1]["active"] = false;
    t.write("scenes/main.json", scene.dump());
    const fs::path out = t.outside() / "frames";
    const auto r = arprint("render " + quote(t.dir()) +
                               " --preview Card --frames 0..0 --size 180x320 --out " + quote(out),
                           t.outside());
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("note: preview: Card's ImageTarget was inactive or disabled; made active "
                         "for the preview"),
              std::string::npos)
        << r.err;
    EXPECT_GT(cv::countNonZero(red_pixels(cv::imread((out / "frame_000000.png").string()))), 500);
}

TEST(RenderPreview, ASceneThatTracksNothingIsRefused) {
    probe::TempContent t;
    write_red_card_package(t);
    Json scene = Json::parse(testing_support::slurp(t.dir() / "scenes/main.json"));
    scene["objects"][0]["components"].erase(1);  // the camera's TrackingBehaviour
    t.write("scenes/main.json", scene.dump());
    const fs::path out = t.outside() / "frames";
    const auto r = arprint(
        "render " + quote(t.dir()) + " --preview Card --quiet --out " + quote(out), t.outside());
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("error: --preview Card: its scene scenes/main.json has no "
                         "TrackingBehaviour (the AR camera's), so nothing would find it"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(fs::exists(out));
}

struct UsageCase {
    const char* name;
    const char* words;  // after "render PKG --out OUT"
    int code;
    const char* said;
};

class RenderPreviewUsage : public ::testing::TestWithParam<UsageCase> {};

TEST_P(RenderPreviewUsage, IsRefusedBeforeAnythingIsWritten) {
    const UsageCase& c = GetParam();
    probe::TempContent scratch;
    const fs::path pkg = scratch.outside() / "pkg", out = scratch.outside() / "frames";
    ASSERT_EQ(arprint("new " + quote(pkg), scratch.outside()).code, 0);
    std::ofstream(scratch.outside() / "s.session") << "end 1\n";
    const auto r = arprint("render " + quote(pkg) + " --quiet --out " + quote(out) + " " + c.words,
                           scratch.outside());
    EXPECT_EQ(r.code, c.code) << r.err;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(out));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, RenderPreviewUsage, ::testing::Values(
    UsageCase{"MisspeltTarget", "--preview Target_a", 2, R"(error: --preview Target_a: expected a target of build.json (Target_A), found "Target_a", did you mean "Target_A"?)"},
    UsageCase{"EdgeOn", "--preview Target_A --pose 90,0", 2, "--pose: expected the tilt from -80 to 80 degrees"},
    UsageCase{"NoDistance", "--preview Target_A --pose 0,0,0", 2, "expected a distance in metres greater than 0 and at most 100"},
    UsageCase{"NotThreeNumbers", "--preview Target_A --pose 10", 2, "expected tilt,yaw or tilt,yaw,distance"},
    UsageCase{"BehindTheCamera", "--preview Target_A --pose 80,0,0.05", 2, "error: --pose: the print would reach behind the camera"},
    UsageCase{"PoseWithoutPreview", "--script s.session --pose 10,0", 2, "--pose requires --preview"},
    UsageCase{"ScriptAndPreview", "--script s.session --preview Target_A", 2, "excludes"},
    UsageCase{"LongerThanARun", "--preview Target_A --frames 0..10000000", 2, "error: --frames: expected a last frame below 10000000 for --preview, found 10000000"},
    UsageCase{"NeitherScriptNorPreview", "", 2, "error: render needs --script S (a session script) or --preview TARGET"}),
    testing_support::CaseName{});
// clang-format on

TEST(RenderPreview, AContentWithoutTargetsHasNothingToPreview) {
    probe::TempContent t;
    t.write("build.json", R"({"packageId": "p", "scenes": ["main.json"]})");
    t.write("main.json",
            R"({"objects": [{"name": "Camera", "components": [{"type": "Camera"}]}]})");
    const auto r = arprint("render " + quote(t.dir()) + " --preview Target_A --quiet --out " +
                               quote(t.outside() / "frames"),
                           t.outside());
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("error: --preview Target_A: build.json declares no targets"),
              std::string::npos)
        << r.err;
}

}  // namespace
