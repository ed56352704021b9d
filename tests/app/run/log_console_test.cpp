#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/run/log_console.hpp"
#include "support/case_name.hpp"

namespace {

struct Line {
    std::uint64_t frame;
    const char* text;
    double time() const { return static_cast<double>(frame) / 60.0; }
};

struct FoldCase {
    const char* name;
    std::vector<Line> lines;
    const char* shown;
};

class LogFolding : public ::testing::TestWithParam<FoldCase> {};

// The console takes log lines and narrated events alike, at 60 fps.
TEST_P(LogFolding, FoldsRunsOfIdenticalLinesIntoOneWithACount) {
    std::ostringstream err;
    {
        app::ProgressBar no_bar(err, 0, false);
        app::LogConsole console(no_bar);
        const auto sink = console.sink();
        for (const Line& l : GetParam().lines) {
            if (l.frame % 2 == 0)
                sink(host::LogLine{.frame = l.frame, .time = l.time(), .text = l.text});
            else
                console.event(l.frame, l.time(), l.text);
        }
    }
    EXPECT_EQ(err.str(), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Console, LogFolding,
    ::testing::Values(FoldCase{"Single", {{3, "111"}}, "[frame 3 0.050s] 111\n"},
                      FoldCase{"RunOfRepeats",
                               {{3, "111"}, {4, "111"}, {5, "111"}, {6, "go"}},
                               "[frame 3 0.050s] 111 (x3)\n[frame 6 0.100s] go\n"},
                      // Only repeats in a row fold; a line between them ends the run.
                      FoldCase{
                          "BrokenRun",
                          {{3, "111"}, {4, "go"}, {5, "111"}, {6, "111"}},
                          "[frame 3 0.050s] 111\n[frame 4 0.067s] go\n[frame 5 0.083s] 111 (x2)\n"},
                      FoldCase{"None", {}, ""}),
    testing_support::CaseName{});

// Other lines (failed expectations) come after the line held back, whole.
TEST(LogConsole, OtherLinesFollowTheHeldLineInOrder) {
    std::ostringstream err;
    app::ProgressBar no_bar(err, 0, false);
    app::LogConsole console(no_bar);
    console.event(1, 1 / 60.0, "111");
    console.event(2, 2 / 60.0, "111");
    console.lines() << "s.session:" << 4 << ": expected x";
    EXPECT_EQ(err.str(), "");  // not a whole line yet
    console.lines() << "\n";
    EXPECT_EQ(err.str(), "[frame 1 0.017s] 111 (x2)\ns.session:4: expected x\n");
}

// On a terminal each line is printed over the cleared bar, which is then
// drawn again below it: the two never share a line.
TEST(ProgressBar, PrintsLinesAboveItselfAndRedrawsBelow) {
    std::ostringstream err;
    app::ProgressBar bar(err, 4, true);
    bar.update(1, "frame 1 of 4");
    bar.print_above("[frame 1 0.017s] 111\n");
    const std::string drawn = "[#######.......................]  25%  frame 1 of 4";
    EXPECT_EQ(err.str(), "\r\033[K" + drawn + "\r\033[K[frame 1 0.017s] 111\n" + drawn);
    bar.update(4);
    bar.print_above("done\n");
    EXPECT_EQ(err.str().substr(err.str().size() - 6), "\ndone\n");  // the bar ended its line
}

}  // namespace
