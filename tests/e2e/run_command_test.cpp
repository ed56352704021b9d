// `arprint run` where it cannot run (no display, no camera) and, where
// xvfb-run is installed, in a real window on the demo's clip.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <opencv2/videoio.hpp>

#include "scenefile/temp_content.hpp"
#include "support/shell_command.hpp"

namespace {

namespace fs = std::filesystem;

using Outcome = testing_support::CommandOutcome;
using testing_support::quote;

// Runs `env ENV arprint run ARGS` in a shell (the arguments are the test's own).
Outcome run(const std::string& prefix, const std::string& args) {
    const fs::path dir = fs::temp_directory_path() / ("arprint-run-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const Outcome r = testing_support::run_captured(
        prefix + " " + quote(ARPRINT_BINARY) + " run " +
            quote(std::string(ARPRINT_SOURCE_DIR) + "/content/demo") + " " + args,
        dir);
    fs::remove_all(dir);
    return r;
}

TEST(RunCommand, WithoutADisplaySaysSoAndFails) {
    const Outcome r = run("env -u DISPLAY -u WAYLAND_DISPLAY",
                          std::string("--video '") + ARPRINT_DEMO_CLIP + "'");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("arprint run needs a display"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("xvfb-run"), std::string::npos) << r.err;
}

TEST(RunCommand, WithoutACameraSaysSoAndFails) {
    // The camera is opened before any window, so a display name is enough.
    // Probing for a camera that is not there leaks inside the system's USB
    // and camera libraries (some from plugins unloaded before exit), so leak
    // checking is off for this one process.
    const Outcome r = run("env -u WAYLAND_DISPLAY DISPLAY=:12345 ASAN_OPTIONS=detect_leaks=0",
                          "--camera 63 --quiet");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("no camera 63 could be opened"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("--video FILE"), std::string::npos) << r.err;
}

TEST(RunCommand, CameraAndVideoTogetherIsAUsageError) {
    const Outcome r = run("", "--camera 0 --video x.avi");
    EXPECT_EQ(r.code, 2);
}

TEST(RunCommand, ShowsTheClipInAWindowUnderXvfb) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xvfb-run is not installed";
    const Outcome r =
        run("xvfb-run -a", std::string("--video '") + ARPRINT_DEMO_CLIP + "' --frames 20 --quiet");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("ok: 20 frames shown"), std::string::npos) << r.out << r.err;
}

// A clip of `frames` grey frames at 30 fps.
fs::path short_clip(const fs::path& dir, int frames) {
    const fs::path clip = dir / "short.avi";
    cv::VideoWriter writer(clip.string(), cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 30.0,
                           cv::Size(64, 96));
    for (int i = 0; i < frames; ++i)
        writer.write(cv::Mat(96, 64, CV_8UC3, cv::Scalar(40 * i, 90, 90)));
    return clip;
}

// At the clip's end the window says so and closes, or plays it again.
TEST(RunCommand, SaysWhenTheClipEndsAndClosesOrLoops) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xvfb-run is not installed";
    probe::TempContent scratch;
    const fs::path clip = short_clip(scratch.outside(), 2);
    const Outcome closes = run("xvfb-run -a", "--video " + quote(clip) + " --quiet");
    EXPECT_EQ(closes.code, 0) << closes.err;
    EXPECT_NE(closes.err.find("note: the clip " + clip.string() +
                              " ended after 2 frames (0.07 s); closing the window (--loop plays "
                              "it again)\n"),
              std::string::npos)
        << closes.err;
    const Outcome loops =
        run("xvfb-run -a", "--video " + quote(clip) + " --loop --frames 100 --quiet");
    EXPECT_EQ(loops.code, 0) << loops.err;
    EXPECT_NE(loops.out.find("ok: 100 frames shown"), std::string::npos) << loops.out;
    EXPECT_NE(loops.err.find("ended after 2 frames (0.07 s); playing it again from its start"),
              std::string::npos)
        << loops.err;
}

TEST(RunCommand, WithoutAnAudioDeviceSaysSoOnceAndRuns) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xvfb-run is not installed";
    // No sound backend by that name: no device, whatever the machine has.
    const Outcome r = run("ALSOFT_DRIVERS=none-here xvfb-run -a",
                          std::string("--video '") + ARPRINT_DEMO_CLIP + "' --frames 5 --quiet");
    EXPECT_EQ(r.code, 0) << r.err;
    const std::string note = "note: no audio device could be opened, so run plays without sound\n";
    const auto at = r.err.find(note);
    EXPECT_NE(at, std::string::npos) << r.err;
    EXPECT_EQ(r.err.find(note, at + 1), std::string::npos) << r.err;  // once
    EXPECT_EQ(r.err.find("AL lib"), std::string::npos) << r.err;
}

}  // namespace
