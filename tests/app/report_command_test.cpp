/*
 * Runs the report command as a separate process and checks its exit code, its error text and the
 * files it leaves behind. arprint() starts the program through the shell, with error output sent
 * to a file in the test's temporary directory, and returns code and text as an Outcome. Bad traces
 * are a table of BadTrace rows that share one parameterized test. Code 1 stands for a refused
 * trace or page path, code 2 for wrong usage.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "scenefile/temp_content.hpp"
#include "support/report_traces.hpp"

namespace {

namespace fs = std::filesystem;

// A missing file gives an empty text just as an empty one does, so only a comparison with known
// content also shows that the file exists.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Outcome {
    int code = -1;
    std::string err;
};

// args reaches the shell as it stands, so callers put single quotes around each path. A path that
// itself holds a single quote would break the command.
Outcome arprint(const std::string& args, const fs::path& scratch) {
    const fs::path err = scratch / "err";
    const std::string command =
        std::string("'") + ARPRINT_BINARY + "' " + args + " >/dev/null 2>'" + err.string() + "'";
    const int status = std::system(command.c_str());
    // A process ended by a signal gives 128 plus the signal's number, as shells do: signal 11
    // becomes 139, which cannot be taken for the codes 1 and 2 tested here.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), slurp(err)};
}

struct BadTrace {
    const char* name;
    const char* text;  // nullptr: no file at all
    const char* problem;
};

// Two rows mark the edges of the rules: "cut_complete" is whole JSON but is refused for its
// missing newline, and "backwards" repeats frame 0, so an equal number is refused and not just a
// smaller one.
class ReportRefuses : public ::testing::TestWithParam<BadTrace> {};

TEST_P(ReportRefuses, BadTracesNamingFileAndLineWithoutWritingAPage) {
    const BadTrace& c = GetParam();
    probe::TempContent t;
    const fs::path trace = t.outside() / "t.jsonl", page = t.outside() / "page.html";
    const std::string good = report_test::trace_line(0).dump() + "\n";
    // Without a text the file is not created at all, which is a different case from an empty
    // trace.
    if (c.text) std::ofstream(trace, std::ios::binary) << good << c.text;
    // An earlier page stays as it was.
    std::ofstream(page) << "earlier";
    const Outcome r =
        arprint("report '" + trace.string() + "' -o '" + page.string() + "'", t.outside());
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find(trace.string() + c.problem), std::string::npos) << r.err;
    EXPECT_EQ(slurp(page), "earlier");
    // No partly written page may stay behind under a temporary name either.
    for (const auto& e : fs::directory_iterator(t.outside()))
        EXPECT_EQ(e.path().string().find(".partial-"), std::string::npos) << e.path();
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, ReportRefuses, ::testing::Values(
    BadTrace{.name = "missing",       .text = nullptr,                 .problem = ": expected a trace file, found no such file"},
    BadTrace{.name = "truncated",     .text = R"({"frame":1,"time":0.1)", .problem = ":2: expected a line ending in a newline"},
    BadTrace{.name = "cut_complete",  .text = R"({"frame":1})",        .problem = ":2: expected a line ending in a newline"},
    BadTrace{.name = "not_json",      .text = "hello\n",               .problem = ":2: expected a JSON object, found text that is not JSON"},
    BadTrace{.name = "not_an_object", .text = "[1,2]\n",               .problem = ":2: expected a JSON object per line"},
    BadTrace{.name = "no_frame",      .text = R"({"time":1})" "\n",    .problem = ":2: expected \"frame\" as a whole number"},
    BadTrace{.name = "backwards",     .text = R"({"frame":0,"time":0,"scene":0})" "\n", .problem = ":2: expected frame numbers to increase, found frame 0 after frame 0"},
    BadTrace{.name = "bad_list",      .text = R"({"frame":1,"time":0,"scene":0,"events":[1]})" "\n", .problem = ":2: expected \"events\" to hold only texts"},
    BadTrace{.name = "bad_check",     .text = R"({"frame":1,"time":0,"scene":0,"events":[],"activated":[],"deactivated":[],"log":[],"urls":[],"routines_started":[],"routines_ended":[],"expectations":[{"line":3,"expect":"x","passed":false}]})" "\n", .problem = ":2: expected a failed expectation to have \"saw\""}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(ReportCommand, AnEmptyTraceIsRefusedAndUsageErrorsExitTwo) {
    probe::TempContent t;
    const fs::path trace = t.outside() / "t.jsonl";
    // The braces create a temporary stream, which leaves an empty file. With parentheses the line
    // would declare a variable called trace.
    std::ofstream{trace};
    const Outcome empty =
        arprint("report '" + trace.string() + "' -o '" + (t.outside() / "p.html").string() + "'",
                t.outside());
    EXPECT_EQ(empty.code, 1);
    EXPECT_NE(empty.err.find(trace.string() + ":1: expected a trace of at least one frame"),
              std::string::npos)
        << empty.err;
    EXPECT_FALSE(fs::exists(t.outside() / "p.html"));
    // The trace is still empty, yet the code is 2 and not 1, so a missing -o is noticed before the
    // trace is judged. An empty page path counts as wrong usage too.
    EXPECT_EQ(arprint("report '" + trace.string() + "'", t.outside()).code, 2);
    EXPECT_EQ(arprint("report '" + trace.string() + "' -o ''", t.outside()).code, 2);
}

TEST(ReportCommand, RefusesToWriteThePageOverItsTrace) {
    probe::TempContent t;
    const fs::path trace = t.outside() / "t.jsonl";
    // The trace is a good one, so its content gives no reason to refuse it and the page's path has
    // to be the cause. Comparing the text at the end shows that the trace was not emptied by
    // opening it for output.
    const std::string text = report_test::trace_line(0).dump() + "\n";
    std::ofstream(trace) << text;
    const Outcome r =
        arprint("report '" + trace.string() + "' -o '" + trace.string() + "'", t.outside());
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("found the trace itself"), std::string::npos) << r.err;
    EXPECT_EQ(slurp(trace), text);
}

}  // namespace
