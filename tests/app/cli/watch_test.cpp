/*
 * Checks watching at three levels: the folder watcher against real saves in a scratch folder, the
 * line comparison as a plain function over a table, and the finished command driven by a shell
 * script. The watcher fills a caller's list with changed paths and says whether it woke for a
 * change or timed out, either blocking in wait() or returning at once from poll(). The timing
 * tests use short waits where nothing should happen and long limits where something must.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/cli/watch.hpp"
#include "scenefile/temp_content.hpp"
#include "support/case_name.hpp"
#include "support/shell_command.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(FolderWatch, SeesASaveAndASaveInAFolderMadeAfterItStarted) {
    probe::TempContent scratch;
    // The second list names folders whose changes are ignored, which the last wait of this test
    // depends on.
    app::FolderWatch watch({scratch.dir()}, {scratch.dir() / "out"});
    std::vector<std::string> changed;
    EXPECT_EQ(watch.wait(50ms, changed), app::FolderWatch::Wake::TimedOut);

    scratch.write("build.json", "{}");
    ASSERT_EQ(watch.wait(2000ms, changed), app::FolderWatch::Wake::Changed);
    // Reported paths are canonical, so the expected one is resolved too; a temporary folder
    // reached through a symbolic link would otherwise not compare equal.
    EXPECT_NE(std::find(changed.begin(), changed.end(),
                        (fs::canonical(scratch.dir()) / "build.json").string()),
              changed.end());

    // Making the folder is a change of its own. It is waited for here so that the next wake
    // belongs to the file saved inside it.
    fs::create_directories(scratch.dir() / "scenes");
    ASSERT_EQ(watch.wait(2000ms, changed), app::FolderWatch::Wake::Changed);
    scratch.write("scenes/main.json", "{}");
    ASSERT_EQ(watch.wait(2000ms, changed), app::FolderWatch::Wake::Changed);
    EXPECT_EQ(changed.back(), (fs::canonical(scratch.dir()) / "scenes/main.json").string());

    // The command's own outputs never wake it.
    scratch.write("out/frame_000000.png", "x");
    EXPECT_EQ(watch.wait(300ms, changed), app::FolderWatch::Wake::TimedOut);
}

// The window's loop asks between frames and never waits: a burst is handed
// over once it has been quiet, as wait() does.
TEST(FolderWatch, PollHandsOverABurstWithoutWaiting) {
    probe::TempContent scratch;
    app::FolderWatch watch({scratch.dir()});
    std::vector<std::string> changed;
    EXPECT_EQ(watch.poll(changed), app::FolderWatch::Wake::TimedOut);
    scratch.write("scenes/main.json", "{}");
    scratch.write("build.json", "{}");
    auto wake = app::FolderWatch::Wake::TimedOut;
    // Bounds the loop below: if the change is never reported, the assertion after it fails instead
    // of the test hanging.
    const auto give_up = std::chrono::steady_clock::now() + 5s;
    while (wake == app::FolderWatch::Wake::TimedOut && std::chrono::steady_clock::now() < give_up)
        wake = watch.poll(changed);
    ASSERT_EQ(wake, app::FolderWatch::Wake::Changed);
    EXPECT_NE(std::find(changed.begin(), changed.end(),
                        (fs::canonical(scratch.dir()) / "build.json").string()),
              changed.end());
    EXPECT_EQ(watch.poll(changed), app::FolderWatch::Wake::TimedOut);  // handed over once
    // The list still held the burst's paths before the last poll, so this shows that poll() clears
    // it even when it has nothing to report.
    EXPECT_TRUE(changed.empty());
}

struct DiffCase {
    const char* name;
    std::vector<std::string> before, now, printed;
};

class ChangedLines : public ::testing::TestWithParam<DiffCase> {};

TEST_P(ChangedLines, ShowsOnlyWhatChanged) {
    const DiffCase& c = GetParam();
    EXPECT_EQ(app::changed_lines(c.before, c.now), c.printed);
}

// Added lines are printed before removed ones, as in Replaced. Lines are compared by how often
// they occur: in RepeatCounts two "w" become one, so a single "- w" is printed, while a line with
// the same count on both sides is left out.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChangedLines,
    ::testing::Values(DiffCase{"Same", {"a", "b"}, {"a", "b"}, {}},
                      DiffCase{"Fixed", {"e1", "ok"}, {"ok"}, {"- e1"}},
                      DiffCase{"NewProblem", {"ok"}, {"e2", "ok"}, {"+ e2"}},
                      DiffCase{"Replaced", {"x: 1", "s"}, {"x: 2", "s"}, {"+ x: 2", "- x: 1"}},
                      DiffCase{"RepeatCounts", {"w", "w"}, {"w"}, {"- w"}}),
    testing_support::CaseName{});

// The command itself: a save is seen, only the changed lines are printed,
// and Ctrl-C ends it cleanly with the last run's exit code.
TEST(CheckWatch, PrintsTheChangeAfterASaveAndEndsOnInterrupt) {
    probe::TempContent scratch;
    const fs::path dir = scratch.outside(), package = dir / "pkg";
    using testing_support::quote;
    ASSERT_EQ(
        testing_support::run_captured(quote(ARPRINT_BINARY) + " new " + quote(package), dir).code,
        0);
    // The first loop holds back the save until the first run is over and the watch has begun. The
    // second looks for a line that starts with "exit", which "watching for changes (exit 0" does
    // not, so it waits for the rerun. The exit code is kept in a variable because cat would
    // replace it.
    std::ofstream(dir / "watch.sh")
        << quote(ARPRINT_BINARY) << " check --watch " << quote(package) << " >log 2>&1 &\n"
        << "pid=$!\n"
        << "until grep -q watching log; do sleep 0.1; done\n"
        << "echo '{\"shader\": 3}' >" << quote(package / "materials/Bad.json") << "\n"
        << "until grep -q '^exit' log; do sleep 0.1; done\n"
        << "kill -INT $pid; wait $pid; code=$?; cat log; exit $code\n";
    // The script's until loops have no limit of their own; timeout ends them if the expected
    // output never appears.
    const auto r =
        testing_support::run_captured("cd " + quote(dir) + " && timeout 120 sh watch.sh", dir);
    EXPECT_EQ(r.code, 1) << r.out << r.err;  // the last run found the bad material
    EXPECT_NE(r.out.find("watching for changes (exit 0"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("changed: "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("+ materials/Bad.json:"), std::string::npos) << r.out;
    // The clean run's summary line is gone after the bad save, so it is printed as removed.
    EXPECT_NE(r.out.find("- ok: 2 scenes"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("+ target Target_A"), std::string::npos) << r.out;
}

}  // namespace
