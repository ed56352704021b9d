// `arprint track`: its flags, its JSON lines and its errors.

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <sstream>

#include <opencv2/imgcodecs.hpp>

#include "app/cli/commands.hpp"
#include "app/cli/track_command.hpp"
#include "scenefile/temp_content.hpp"
#include "support/case_name.hpp"
#include "tracking/quad.hpp"
#include "tracking/synth/sequence.hpp"

namespace {

using app::TrackOptions;

// Parses `args` after "track"; the CLI11 error text, or "" when they parse.
std::string parse_error(std::vector<std::string> args, TrackOptions& options) {
    // A new parser for each call, so nothing carries over between calls except what the caller
    // keeps in `options`.
    CLI::App cli;
    app::add_track_command(cli, options);
    // Has to come before the pointers are taken: inserting moves the strings, and earlier c_str()
    // pointers would dangle.
    args.insert(args.begin(), "track");
    std::vector<const char*> argv{"arprint"};
    for (const auto& a : args)
        argv.push_back(a.c_str());
    try {
        cli.parse(static_cast<int>(argv.size()), argv.data());
    } catch (const CLI::ParseError& e) {
        return e.what();
    }
    return "";
}

struct UsageCase {
    const char* name;
    // What follows "track" on the command line; parse_error adds that word itself.
    std::vector<std::string> args;
    const char* error;  // a part of the message
};

class TrackUsage : public ::testing::TestWithParam<UsageCase> {};

TEST_P(TrackUsage, IsRefusedWithAReason) {
    TrackOptions o;
    const std::string e = parse_error(GetParam().args, o);
    // A command line that parses gives "", in which no expected text is found, so wrongly accepted
    // flags fail here too.
    EXPECT_NE(e.find(GetParam().error), std::string::npos) << e;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Flags, TrackUsage, ::testing::Values(
    UsageCase{"NoInput", {"--target", "A=a.png"}, "--video FILE or --images DIR"},
    UsageCase{"BothInputs", {"--video", "v.mp4", "--images", "d"}, "excludes"},
    UsageCase{"TargetWithoutName", {"--target", "=a.png", "--video", "v"}, "expected NAME=IMAGE[:WIDTH_M]"},
    UsageCase{"TargetWithoutImage", {"--target", "A=", "--video", "v"}, "expected an image file after \"A=\""},
    UsageCase{"ZeroWidth", {"--target", "A=a.png:0", "--video", "v"}, "expected a width in metres, 0 to 100, found 0"},
    UsageCase{"NegativeWidth", {"--target", "A=a.png:-0.2", "--video", "v"}, "found -0.2"},
    // A JSON line cannot hold the name: refused before any work, not mid-run.
    UsageCase{"NameNotUtf8", {"--target", "\xe9t\xe9=a.png", "--video", "v"}, "expected a target name in UTF-8, found \"\\xe9t\\xe9\""}),
    testing_support::CaseName{});
// clang-format on

TEST(TrackFlags, TargetsReadNameImageAndWidth) {
    TrackOptions o;
    // Only a colon followed by a number splits off a width: "pic.png:0.3" gives 0.3 m, while
    // "C:/x/pic.png" stays whole.
    ASSERT_EQ(parse_error({"--target", "A=pic.png:0.3", "--target", "B=C:/x/pic.png", "--target",
                           "C=dir/pic.png", "--images", "frames", "--json"},
                          o),
              "");
    ASSERT_EQ(o.targets.size(), 3u);
    EXPECT_EQ(o.targets[0].image, "pic.png");
    EXPECT_FLOAT_EQ(o.targets[0].width_m, 0.3f);
    EXPECT_EQ(o.targets[1].image, "C:/x/pic.png");  // a colon not followed by a number
    // No width was given for B, so this is the default.
    EXPECT_FLOAT_EQ(o.targets[1].width_m, 0.21f);
    EXPECT_EQ(o.targets[2].name, "C");
    EXPECT_TRUE(o.json);
    EXPECT_EQ(o.images, std::filesystem::path("frames"));
}

// A folder of frames: the picture absent for four frames, then in view.
class TrackRun : public ::testing::Test {
protected:
    // Writes the target picture and ten frames: f0 to f3 show only background, and f4 to f9 repeat
    // one image with the picture in it. Its true corners are kept in `truth` for comparison.
    TrackRun() {
        const cv::Mat picture = tracking::synth::make_picture({400, 300}, 5);
        cv::imwrite((dir.dir() / "picture.png").string(), picture);
        const tracking::synth::Sequence seq(picture, tracking::synth::Condition::Static, 1,
                                            {640, 480}, 5);
        truth = *seq.frame(0).truth;
        const cv::Mat empty = tracking::synth::make_background({640, 480}, 5);
        std::filesystem::create_directories(dir.dir() / "frames");
        // Ten frames keep the numbers to one digit, so name order equals number order. A file
        // f10.png would sort between f1.png and f2.png.
        for (int i = 0; i < 10; ++i)
            cv::imwrite((dir.dir() / "frames" / ("f" + std::to_string(i) + ".png")).string(),
                        i < 4 ? empty : seq.frame(0).image);
        options.images = dir.dir() / "frames";
        options.targets.push_back({"Pic", dir.dir() / "picture.png", 0.2f});
    }
    // Empties both streams first, so a test that runs several times sees only the last run's text.
    // The options are kept as the test left them.
    int run() {
        out.str(""), err.str("");
        return app::run_track(options, out, err);
    }

    probe::TempContent dir;
    tracking::Quad truth;
    TrackOptions options;
    std::ostringstream out, err;
};

TEST_F(TrackRun, JsonLinesGiveStateCornersAndPosePerFrameAndTarget) {
    options.json = true;
    ASSERT_EQ(run(), app::kExitOk) << err.str();
    EXPECT_EQ(err.str(), "");  // no progress bar off a terminal
    std::istringstream lines(out.str());
    std::string line;
    std::vector<nlohmann::ordered_json> all;
    while (std::getline(lines, line))
        all.push_back(nlohmann::ordered_json::parse(line));
    // frames are read in name order: f0 .. f9 (f1 < f2 < ... as names)
    ASSERT_EQ(all.size(), 10u);
    // Compares the whole line, so the order of the keys is checked too; ordered_json keeps the
    // order in which they were read.
    EXPECT_EQ(all[0].dump(),
              R"({"frame":0,"target":"Pic","state":"lost","corners":null,"pose":null})");
    EXPECT_EQ(all[4]["state"], "lost");  // seen once: not yet found
    EXPECT_EQ(all[5]["state"], "found");
    // Starts at 4, not 5: corners and pose are given as soon as the picture is located, while the
    // state is still "lost".
    for (int i = 4; i < 10; ++i) {
        const auto& c = all[static_cast<std::size_t>(i)]["corners"];
        ASSERT_EQ(c.size(), 4u);
        tracking::Quad q;
        for (std::size_t k = 0; k < 4; ++k)
            q[k] = {c[k][0].get<float>(), c[k][1].get<float>()};
        // top-left, top-right, bottom-right, bottom-left, as the truth
        EXPECT_LT(tracking::mean_corner_error(q, truth), 2.0) << i;
        // Only a lower bound, since the fixture keeps the true corners but no true pose.
        EXPECT_GT(all[static_cast<std::size_t>(i)]["pose"]["translation"][2].get<double>(), 0.3);
    }
}

// Counts the complete lines written before each flush.
class FlushCounter : public std::stringbuf {
public:
    // One entry per flush, each counting from the start of the output.
    std::vector<long> lines_at_flush;

protected:
    // Called when the stream is flushed. The buffer keeps all its text, so the counts add up, and
    // a line cut off by an early flush is not counted. Returning 0 reports success.
    int sync() override {
        const std::string text = str();
        lines_at_flush.push_back(std::count(text.begin(), text.end(), '\n'));
        return 0;
    }
};

// A reader of the lines as they come (or a run stopped by a time limit)
// gets every frame it finished, whole, not what fills a pipe's buffer.
TEST_F(TrackRun, JsonLinesOfEachFrameAreFlushedBeforeTheNextIsRead) {
    options.json = true;
    // The same picture under a second name, because a name given twice is refused.
    options.targets.push_back({"Again", dir.dir() / "picture.png", 0.2f});
    FlushCounter counter;
    std::ostream flushed(&counter);
    ASSERT_EQ(app::run_track(options, flushed, err), app::kExitOk) << err.str();
    std::vector<long> every_frame;
    // Expects 2, 4, up to 20. A missing flush, an extra one or one made between a frame's two
    // lines changes the list.
    for (long k = 1; k <= 10; ++k)
        every_frame.push_back(2 * k);  // two targets: two lines a frame
    EXPECT_EQ(counter.lines_at_flush, every_frame);
}

// With `json` left unset the output is the summary. The picture is in frames 4 to 9, hence 6
// located, but counts as found only from its second sighting, in frame 5.
TEST_F(TrackRun, SummaryCountsFramesAndEvents) {
    ASSERT_EQ(run(), app::kExitOk) << err.str();
    EXPECT_EQ(out.str(),
              "10 frames, 1 target\n"
              "  Pic: located in 6 frames, found 1 time (first in frame 5), lost 0 times\n");
}

TEST_F(TrackRun, ProblemsNameTheFile) {
    dir.write("bad.png", "not a picture");
    options.targets.push_back({"Bad", dir.dir() / "bad.png", 0.2f});
    EXPECT_EQ(run(), app::kExitFailed);
    EXPECT_EQ(err.str(), "error: " + (dir.dir() / "bad.png").string() + ": not a readable image\n");

    // The widths differ, so the name alone makes them duplicates. This is a usage error, whereas
    // the unreadable image above was a failed run.
    options.targets = {{"Pic", dir.dir() / "picture.png", 0.2f},
                       {"Pic", dir.dir() / "picture.png", 0.1f}};
    EXPECT_EQ(run(), app::kExitUsage);
    EXPECT_EQ(err.str(), "error: target \"Pic\" is given twice\n");

    options.targets.clear();
    EXPECT_EQ(run(), app::kExitUsage);
    EXPECT_NE(err.str().find("no targets"), std::string::npos);

    // Puts back a good target and swaps the image folder for a video, so the broken clip is the
    // only problem left.
    options.targets = {{"Pic", dir.dir() / "picture.png", 0.2f}};
    options.images.reset();
    dir.write("clip.mp4", "garbage");
    options.video = dir.dir() / "clip.mp4";
    EXPECT_EQ(run(), app::kExitFailed);
    EXPECT_EQ(err.str(),
              "error: " + (dir.dir() / "clip.mp4").string() + ": not a readable video\n");
}

TEST_F(TrackRun, ACorruptFrameIsAWarningAndAMiss) {
    // Frames are numbered from 0 in name order, so f0 to f5 are 0 to 5 and this file becomes frame
    // 6. The summary then counts 11 frames but still 6 located, and one miss does not make the
    // target lost.
    dir.write("frames/f5a.png", "broken");  // comes between f5 and f6
    ASSERT_EQ(run(), app::kExitOk);
    EXPECT_EQ(err.str(), "warning: frame 6: " + (dir.dir() / "frames/f5a.png").string() +
                             ": not a readable image\n");
    EXPECT_EQ(out.str(),
              "11 frames, 1 target\n"
              "  Pic: located in 6 frames, found 1 time (first in frame 5), lost 0 times\n");
}

}  // namespace
