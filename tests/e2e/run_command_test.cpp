// `arprint run` where it cannot run (no display, no camera, a target that
// cannot be read) and, where xvfb-run is installed, in a real window on a
// clip: the real clock, the clip's end, and reloads on save.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include <opencv2/videoio.hpp>

#include "scenefile/temp_content.hpp"
#include "support/shell_command.hpp"

namespace {

namespace fs = std::filesystem;

using Outcome = testing_support::CommandOutcome;
using testing_support::quote;

const fs::path kDemo = fs::path(ARPRINT_SOURCE_DIR) / "content/demo";

// Runs `env ENV arprint run CONTENT ARGS` in a shell (the arguments are the
// test's own).
Outcome run_on(const fs::path& content, const std::string& prefix, const std::string& args) {
    const fs::path dir = fs::temp_directory_path() / ("arprint-run-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const Outcome r = testing_support::run_captured(
        prefix + " " + quote(ARPRINT_BINARY) + " run " + quote(content) + " " + args, dir);
    fs::remove_all(dir);
    return r;
}

Outcome run(const std::string& prefix, const std::string& args) {
    return run_on(kDemo, prefix, args);
}

bool has_xvfb() {
    return std::system("command -v xvfb-run >/dev/null 2>&1") == 0;
}

// A new package made by `arprint new` in `dir`.
fs::path new_package(const fs::path& dir) {
    const fs::path package = dir / "pkg";
    const auto made =
        testing_support::run_captured(quote(ARPRINT_BINARY) + " new " + quote(package), dir);
    EXPECT_EQ(made.code, 0) << made.err;
    return package;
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
    const Outcome loop = run("", "--camera 0 --loop");  // a camera has no end to loop from
    EXPECT_EQ(loop.code, 2);
    EXPECT_NE(loop.err.find("--loop requires --video"), std::string::npos) << loop.err;
}

TEST(RunCommand, SafeAreaInsetsThatCoverThePictureAreAUsageError) {
    const Outcome r = run("", "--video x.avi --safe-area 400,0,300,0");
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("error: --safe-area: expected insets that leave part of the 360x640 "
                         "picture, found 400,0,300,0"),
              std::string::npos)
        << r.err;
}

TEST(RunCommand, ShowsTheClipInAWindowUnderXvfb) {
    if (!has_xvfb()) GTEST_SKIP() << "xvfb-run is not installed";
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
    if (!has_xvfb()) GTEST_SKIP() << "xvfb-run is not installed";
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
    if (!has_xvfb()) GTEST_SKIP() << "xvfb-run is not installed";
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

// A target that cannot be read refuses the run before a window opens, as
// every command that tracks does; a missing one is the check's error.
TEST(RunCommand, ATargetThatCannotBeReadIsRefusedByName) {
    probe::TempContent scratch;
    const fs::path package = new_package(scratch.outside());
    const fs::path image = package / "targets/target_a.png";
    std::ofstream(image, std::ios::binary | std::ios::trunc) << "not a picture";
    // No window is needed to refuse it: a display name that leads nowhere.
    const std::string env = "env -u WAYLAND_DISPLAY DISPLAY=:12345";
    const std::string clip = std::string("--video '") + ARPRINT_DEMO_CLIP + "' --quiet";
    const Outcome unreadable = run_on(package, env, clip);
    EXPECT_EQ(unreadable.code, 1) << unreadable.err;
    EXPECT_NE(unreadable.err.find(image.string() + ": not a readable image"), std::string::npos)
        << unreadable.err;
    EXPECT_EQ(unreadable.err.find("cannot open"), std::string::npos) << unreadable.err;
    EXPECT_EQ(unreadable.out, "");

    fs::remove(image);
    const Outcome missing = run_on(package, env, clip);
    EXPECT_EQ(missing.code, 1) << missing.err;
    EXPECT_NE(missing.err.find("build.json:"), std::string::npos) << missing.err;
    EXPECT_NE(missing.err.find("targets/target_a.png"), std::string::npos) << missing.err;
}

struct LogLine {
    long frame = 0;
    double time = 0.0;
};

// The "[frame N T s] TEXT" lines of `log` whose text is `text`.
std::vector<LogLine> log_lines(const std::string& log, const std::string& text) {
    const std::regex line("\\[frame ([0-9]+) ([0-9.]+)s\\] " + text + "\n");
    std::vector<LogLine> found;
    for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator();
         ++it)
        found.push_back({std::stol((*it)[1]), std::stod((*it)[2])});
    return found;
}

// The window runs on the real clock: a frame's time is when it runs. The
// demo's splash loader logs "111" after each of its 0.1 s waits, and a
// wait never ends early, so the lines are at least 0.1 s apart however the
// frames fell; and no frame's time runs ahead of the wall clock, as a fixed
// step would on a machine that draws faster than it.
TEST(RunCommand, TheWindowRunsOnTheRealClock) {
    if (!has_xvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    const auto began = std::chrono::steady_clock::now();
    const Outcome r =
        run("xvfb-run -a", std::string("--video '") + ARPRINT_DEMO_CLIP + "' --frames 120");
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    ASSERT_EQ(r.code, 0) << r.err;
    const std::vector<LogLine> steps = log_lines(r.err, "111");
    ASSERT_GE(steps.size(), 2u) << r.err;
    for (std::size_t i = 1; i < steps.size(); ++i) {
        EXPECT_GT(steps[i].frame, steps[i - 1].frame) << i;
        EXPECT_GE(steps[i].time - steps[i - 1].time, 0.1 - 0.0015) << i;  // 3 decimals shown
    }
    EXPECT_LE(steps.back().time, wall) << r.err;
}

// Runs `script` with the shell under xvfb-run in `dir`, within two minutes.
Outcome run_script_in_window(const fs::path& dir, const std::string& script) {
    std::ofstream(dir / "watch.sh") << script;
    return testing_support::run_captured(
        "cd " + quote(dir) + " && timeout 120 xvfb-run -a sh watch.sh", dir);
}

// A save reloads the content into the open window; a save that cannot load
// keeps the old content running; each reload prints only what changed.
TEST(RunCommand, WatchReloadsOnSaveAndKeepsTheOldContentWhenTheNewCannotLoad) {
    if (!has_xvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    probe::TempContent scratch;
    const fs::path dir = scratch.outside(), package = new_package(dir);
    const std::string build = testing_support::slurp(package / "build.json");
    // A second target on the same picture: warned about, but it loads.
    std::string warned = build;
    const std::string first_target = R"("width": 0.21})";
    warned.insert(warned.find(first_target) + first_target.size(),
                  R"(, {"name": "Target_B", "image": "targets/target_a.png", "width": 0.21})");
    std::ofstream(dir / "warned.json") << warned;
    std::ofstream(dir / "broken.json") << R"({"packageId": )";
    const std::string build_file = quote(package / "build.json");
    const Outcome r = run_script_in_window(
        dir, "await() { until grep -q \"$1\" out; do sleep 0.1; done; }\n" + quote(ARPRINT_BINARY) +
                 " run " + quote(package) + " --video " + quote(ARPRINT_DEMO_CLIP) +
                 " --loop --watch >out 2>err &\n" +
                 "pid=$!\n"
                 "await watching\n"
                 "cp warned.json " +
                 build_file +
                 "\n"
                 "await '^reloaded'\n"
                 "cp broken.json " +
                 build_file +
                 "\n"
                 "await '^not reloaded'\n"
                 "kill -INT $pid; wait $pid; code=$?; cat out; exit $code\n");
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    const std::string& out = r.out;
    const auto reloaded = out.find("reloaded: the new content runs from its first scene");
    const auto refused =
        out.find("not reloaded: the content has errors, so the old content keeps running");
    ASSERT_NE(reloaded, std::string::npos) << out;
    ASSERT_NE(refused, std::string::npos) << out;
    EXPECT_LT(reloaded, refused) << out;
    // The first reload adds the two warnings; the second adds the error
    // and drops them (the build could not be read, so nothing was checked).
    const std::string first = out.substr(0, reloaded),
                      second = out.substr(reloaded, refused - reloaded);
    EXPECT_NE(first.find("changed: " + (fs::canonical(package) / "build.json").string()),
              std::string::npos)
        << out;
    EXPECT_NE(first.find("+ build.json:"), std::string::npos) << out;
    EXPECT_EQ(first.find("- "), std::string::npos) << out;
    EXPECT_NE(second.find("+ build.json:"), std::string::npos) << out;
    EXPECT_NE(second.find("- build.json:"), std::string::npos) << out;
    EXPECT_NE(out.find("frames shown"), std::string::npos) << out;  // ended by Ctrl-C, cleanly
}

}  // namespace
