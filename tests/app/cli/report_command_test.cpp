/*
 * Runs the built command-line program through a shell and checks its exit code, its error text and
 * the files it leaves, for `report` and for the `--report` option of `play` and `render`. Each
 * test owns a TempContent and keeps its traces, pages and captured output in that object's
 * outside() folder. Some tests write a trace by hand from report_test::trace_line, while others
 * let `play` record one and read its JSON lines back. In these tests exit code 1 means a refused
 * input or a failed check, and 2 means a wrong command line.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "app/report/report_trace.hpp"
#include "scenefile/temp_content.hpp"
#include "support/case_name.hpp"
#include "support/report_traces.hpp"
#include "support/shell_command.hpp"

namespace {

namespace fs = std::filesystem;
using scenefile::Json;

// This folder is in the source tree, not in a temporary one. Tests read its scripts and content,
// and name pages inside it only where the command must refuse them.
const fs::path kSessions = fs::path(ARPRINT_SOURCE_DIR) / "tests/sessions/format";

using Outcome = testing_support::CommandOutcome;
using testing_support::slurp;

// Only the program's own path is quoted here. `args` is raw shell text, so callers put single
// quotes around their paths, and a path holding a single quote would break the command.
Outcome arprint(const std::string& args, const fs::path& scratch) {
    return testing_support::run_captured(testing_support::quote(ARPRINT_BINARY) + " " + args,
                                         scratch);
}

struct BadTrace {
    const char* name;
    const char* text;  // nullptr: no file at all
    // Joined directly to the trace's path when searched for, so it has to start with the colon
    // that follows the file name.
    const char* problem;
};

class ReportRefuses : public ::testing::TestWithParam<BadTrace> {};

TEST_P(ReportRefuses, BadTracesNamingFileAndLineWithoutWritingAPage) {
    const BadTrace& c = GetParam();
    probe::TempContent t;
    const fs::path trace = t.outside() / "t.jsonl", page = t.outside() / "page.html";
    const std::string good = report_test::trace_line(0).dump() + "\n";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the command reads the file. Binary mode keeps the bytes exact, which matters for the cases
    // that differ only in a final newline.
    if (c.text) std::ofstream(trace, std::ios::binary) << good << c.text;
    // An earlier page stays as it was.
    std::ofstream(page) << "earlier";
    const Outcome r =
        arprint("report '" + trace.string() + "' -o '" + page.string() + "'", t.outside());
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find(trace.string() + c.problem), std::string::npos) << r.err;
    EXPECT_EQ(slurp(page), "earlier");
    // Comparing the page's text cannot show a leftover beside it, so the folder is searched by
    // name as well.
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
    BadTrace{.name = "quiet_backwards", .text = R"({"frame":0,"time":0.0,"events":[],"activated":[],"deactivated":[],"log":[],"routines_started":[],"routines_ended":[],"urls":[],"scene":0})" "\n", .problem = ":2: expected frame numbers to increase, found frame 0 after frame 0"},
    BadTrace{.name = "quiet_cut",     .text = R"({"frame":1,"time":0.1,"events":[],"activated":[],"deactivated":[],"log":[],"routines_started":[],"routines_ended":[],"urls":[],"scene":0)" "\n", .problem = ":2: expected a JSON object, found text that is not JSON"},
    BadTrace{.name = "bad_list",      .text = R"({"frame":1,"time":0,"scene":0,"events":[1]})" "\n", .problem = ":2: expected \"events\" to hold only texts"},
    BadTrace{.name = "bad_destroyed", .text = R"({"frame":1,"time":0,"scene":0,"events":[],"activated":[],"deactivated":[],"log":[],"urls":[],"routines_started":[],"routines_ended":[],"destroyed":"A"})" "\n", .problem = ":2: expected \"destroyed\" as a list of texts"},
    BadTrace{.name = "bad_check",     .text = R"({"frame":1,"time":0,"scene":0,"events":[],"activated":[],"deactivated":[],"log":[],"urls":[],"routines_started":[],"routines_ended":[],"expectations":[{"line":3,"expect":"x","passed":false}]})" "\n", .problem = ":2: expected a failed expectation to have \"saw\""}),
    testing_support::CaseName{});
// clang-format on

TEST(ReportCommand, AnEmptyTraceIsRefusedAndUsageErrorsExitTwo) {
    probe::TempContent t;
    const fs::path trace = t.outside() / "t.jsonl";
    // Braces are needed to create the empty file: with parentheses this would declare a new
    // variable called `trace`.
    std::ofstream{trace};
    const Outcome empty =
        arprint("report '" + trace.string() + "' -o '" + (t.outside() / "p.html").string() + "'",
                t.outside());
    EXPECT_EQ(empty.code, 1);
    EXPECT_NE(empty.err.find(trace.string() + ":1: expected a trace of at least one frame"),
              std::string::npos)
        << empty.err;
    EXPECT_FALSE(fs::exists(t.outside() / "p.html"));
    // The same trace gave exit code 1 above, so getting 2 here, with `-o` left out or empty, shows
    // that the command line is judged before the trace's contents.
    EXPECT_EQ(arprint("report '" + trace.string() + "'", t.outside()).code, 2);
    EXPECT_EQ(arprint("report '" + trace.string() + "' -o ''", t.outside()).code, 2);
}

TEST(ReportCommand, RefusesToWriteThePageOverItsTrace) {
    probe::TempContent t;
    const fs::path trace = t.outside() / "t.jsonl";
    // The trace is valid, so the page's path is the only reason left to refuse.
    const std::string text = report_test::trace_line(0).dump() + "\n";
    std::ofstream(trace) << text;
    const Outcome r =
        arprint("report '" + trace.string() + "' -o '" + trace.string() + "'", t.outside());
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("found the trace itself"), std::string::npos) << r.err;
    // Comparing the whole text catches a trace that was cut or emptied before the refusal, not
    // only one replaced by a page.
    EXPECT_EQ(slurp(trace), text);
}

// Parses one JSON value per line. A file that cannot be opened gives an empty list and no error,
// so a caller that indexes the result must check its size first.
std::vector<Json> trace_lines(const fs::path& trace) {
    std::vector<Json> lines;
    std::ifstream in(trace);
    std::string text;
    while (std::getline(in, text))
        lines.push_back(Json::parse(text));
    return lines;
}

// Plays a script named relative to kSessions on the content beside it. `flags` is added as raw
// shell text, so its paths must already be quoted. The exit code comes back through `code` and the
// error output as the result.
std::string play(const std::string& script, const std::string& flags, const fs::path& scratch,
                 int& code) {
    const Outcome r = arprint("play '" + (kSessions / "content").string() + "' --script '" +
                                  (kSessions / script).string() + "' --quiet " + flags,
                              scratch);
    code = r.code;
    return r.err;
}

TEST(ReportTraceKeys, ChecksRefusedInputsAndErrorsAreInTheFramesTheyHappenIn) {
    probe::TempContent t;
    const fs::path trace = t.outside() / "t.jsonl", page = t.outside() / "p.html";
    int code = 0;
    play("fail_errors.session", "--trace '" + trace.string() + "' --report '" + page.string() + "'",
         t.outside(), code);
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(fs::exists(page));  // written for a failed run too
    const std::vector<Json> lines = trace_lines(trace);
    // Must stop the test on failure, because the lines are indexed below. Line n is taken as frame
    // n, counted from 0.
    ASSERT_EQ(lines.size(), 13u);
    // Frame 6 (0.1 s at 60 fps): the failed operation's error and the check.
    const Json& f6 = lines[6];
    ASSERT_TRUE(f6.contains("errors")) << f6.dump();
    // "errors" holds positions in the same frame's "log", not texts. The number read here picks
    // the log entry that must start with "error: ".
    const std::size_t i = f6["errors"][0].get<std::size_t>();
    EXPECT_TRUE(f6["log"][i].get<std::string>().starts_with("error: ")) << f6.dump();
    ASSERT_TRUE(f6.contains("expectations")) << f6.dump();
    const Json& check = f6["expectations"][0];
    EXPECT_EQ(check["line"], 5);
    EXPECT_EQ(check["expect"], "errors 0");  // as the failure line prints it
    EXPECT_EQ(check["passed"], false);
    // "saw" records what the check met instead: it expected "errors 0" and there was 1 error.
    EXPECT_TRUE(check["saw"].get<std::string>().starts_with("1 error")) << check.dump();
    // Frames with none of them read as traces always did.
    EXPECT_FALSE(lines[5].contains("errors") || lines[5].contains("expectations") ||
                 lines[5].contains("refused"))
        << lines[5].dump();

    play("fail_click_missing.session", "--trace '" + trace.string() + "'", t.outside(), code);
    // Stays false when no frame has a "refused" key, so a trace without one fails the test too.
    bool refused = false;
    for (const Json& l : trace_lines(trace))
        if (l.contains("refused"))
            refused = l["refused"][0]["text"].get<std::string>().starts_with("cannot click");
    EXPECT_TRUE(refused);
}

TEST(ReportTraceKeys, AnObjectDestroyedWhileActiveIsInItsFrameAndItsLaneEndsThere) {
    probe::TempContent t;
    // The parent of kSessions is tests/sessions, so this is another session's content, and the
    // script for it is written below.
    const fs::path content = kSessions.parent_path() / "sequences/text_and_toggles/content";
    const fs::path script = t.outside() / "doomed.session", trace = t.outside() / "t.jsonl",
                   page = t.outside() / "p.html";
    // Shown when found in frame 60; its timer cut to nothing at 2 s, so it
    // goes, with its child, in frame 120 (its first update after the poke).
    std::ofstream(script) << "fps 60\n"
                             "at 1 found Seq2_Toggles\n"
                             "at 2 set Toggles/Content/Doomed#DestroyTime.x 0\n"
                             "at frame 119 expect active Toggles/Content/Doomed/Child\n"
                             "at frame 120 expect absent Toggles/Content/Doomed\n"
                             "at 2.5 lost Seq2_Toggles\n"
                             "end 3\n";
    const Outcome r =
        arprint("play '" + content.string() + "' --script '" + script.string() +
                    "' --quiet --trace '" + trace.string() + "' --report '" + page.string() + "'",
                t.outside());
    ASSERT_EQ(r.code, 0) << r.err;
    std::vector<std::uint64_t> frames;
    for (const Json& l : trace_lines(trace)) {
        if (!l.contains("destroyed")) continue;
        // Collects each frame that reports a destruction. The target is lost at 2.5 s, which is
        // frame 150 at 60 fps, so a "destroyed" key written for that hiding would add a second
        // entry and fail the comparison with {120}.
        frames.push_back(l["frame"].get<std::uint64_t>());
        // The order counts: the parent is listed before its child.
        EXPECT_EQ(l["destroyed"], Json({"Toggles/Content/Doomed", "Toggles/Content/Doomed/Child"}));
        // Their disable hooks ran: they are deactivated in that frame too.
        for (const Json& path : l["destroyed"])
            EXPECT_NE(std::find(l["deactivated"].begin(), l["deactivated"].end(), path),
                      l["deactivated"].end())
                << l.dump();
    }
    // Only there: hiding the rest on the lost is no destruction.
    EXPECT_EQ(frames, std::vector<std::uint64_t>{120});
    // Reads the trace with the app's own reader, so the lanes can be checked as data before the
    // page's text is searched.
    const app::TraceRead read = app::read_trace_for_report(trace);
    ASSERT_TRUE(read.run);
    for (const app::Lane& l : read.run->lanes) {
        // Keeps the lanes of the doomed object and its child, which share this prefix, and passes
        // over lanes that belong to a routine.
        if (!l.object.starts_with("Toggles/Content/Doomed") || !l.routine.empty()) continue;
        ASSERT_EQ(l.spans.size(), 1u) << l.object;
        EXPECT_EQ(l.spans[0].begin, 60u) << l.object;
        // The end is exclusive: a span from 60 to 120 covers frames 60 to 119, and 120 is the
        // first frame without the object.
        EXPECT_EQ(l.spans[0].end, 120u) << l.object;
        EXPECT_EQ(l.spans[0].destroyed, 120u) << l.object;
    }
    const std::string html = slurp(page);
    // The mark's x position equals its frame number here, 120 in both.
    EXPECT_NE(html.find("<line class=\"destroyed\" data-frame=\"120\" x1=\"120\""),
              std::string::npos);
    // The page shows the last active frame, so the exclusive end 120 is printed as 119, with the
    // destruction frame named separately.
    EXPECT_NE(html.find("Toggles/Content/Doomed/Child: frames 60\u2013119, destroyed in frame 120"),
              std::string::npos);
}

TEST(ReportTraceKeys, RenderRefusesAReportOverItsTraceOrInsideTheContentBeforeItDraws) {
    probe::TempContent t;
    // The test never creates this folder, so its absence after each run shows that the command
    // stopped before making any output.
    const fs::path frames = t.outside() / "frames";
    // clang-format off
    struct Case { fs::path page; const char* problem; };
    // The first page is the path where `render` puts its own trace, inside the output folder.
    // Neither exists yet, so the clash has to be found from the paths alone.
    const Case cases[] = {
        {.page = frames / "trace.jsonl",         .problem = "expected a file other than the trace"},
        {.page = kSessions / "content/r.html",   .problem = "expected a file outside the content folder"},
        {.page = kSessions / "clicks.session",   .problem = "found the script itself"},
        {.page = t.outside() / "no/r.html",      .problem = "expected an existing folder for the report page"},
    };
    // clang-format on
    for (const Case& c : cases) {
        const Outcome r =
            arprint("render '" + (kSessions / "content").string() + "' --script '" +
                        (kSessions / "clicks.session").string() + "' --out '" + frames.string() +
                        "' --quiet --report '" + c.page.string() + "'",
                    t.outside());
        EXPECT_EQ(r.code, 1) << c.page;
        EXPECT_NE(r.err.find("error: --report " + c.page.string() + ": "), std::string::npos)
            << r.err;
        EXPECT_NE(r.err.find(c.problem), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(frames / "frame_000000.png")) << "nothing is drawn";
        // All cases share this folder, so if one case made it, the later ones would fail here as
        // well.
        EXPECT_FALSE(fs::exists(frames)) << "nor is the output folder made";
    }
    // A page written here would stay in the source tree and become part of the content that other
    // tests use.
    EXPECT_FALSE(fs::exists(kSessions / "content/r.html"));
    // An empty page name is a wrong command line, so it exits with 2, unlike the paths above,
    // which exit with 1.
    EXPECT_EQ(arprint("render '" + (kSessions / "content").string() + "' --script '" +
                          (kSessions / "clicks.session").string() + "' --out '" + frames.string() +
                          "' --report ''",
                      t.outside())
                  .code,
              2);
}

TEST(ReportTraceKeys, PlayRefusesAReportOverItsTraceOrInsideTheContent) {
    probe::TempContent t;
    const fs::path trace = t.outside() / "t.jsonl";
    int code = 0;
    std::string err =
        play("clicks.session", "--trace '" + trace.string() + "' --report '" + trace.string() + "'",
             t.outside(), code);
    EXPECT_EQ(code, 1);
    EXPECT_NE(err.find("--report " + trace.string() + ": expected a file other than the trace"),
              std::string::npos)
        << err;
    // No trace is asked for from here on, so the final check that `trace` does not exist is about
    // the first, refused run.
    err = play("clicks.session", "--report '" + (kSessions / "content/r.html").string() + "'",
               t.outside(), code);
    EXPECT_EQ(code, 1);
    EXPECT_NE(err.find("expected a file outside the content folder"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(kSessions / "content/r.html"));
    err = play("clicks.session", "--report '" + (t.outside() / "no/r.html").string() + "'",
               t.outside(), code);
    EXPECT_EQ(code, 1);
    EXPECT_NE(err.find("expected an existing folder for the report page"), std::string::npos)
        << err;
    EXPECT_FALSE(fs::exists(trace));
}

}  // namespace
