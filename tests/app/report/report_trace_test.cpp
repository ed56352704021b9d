#include "app/report/report_trace.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "app/report/report_page.hpp"
#include "app/session/trace_writer.hpp"
#include "scenefile/temp_content.hpp"
#include "support/report_traces.hpp"

namespace {

// Quiet frames are read by a shortcut when written as the writer writes
// them; the same frames spaced differently take the full parse. Both must
// give the same run, scene switches and clock changes included.
TEST(ReportTrace, QuietFramesReadTheSameByTheShortcutAndByTheFullParse) {
    // Both forms take frame, time and scene in this order, because write() uses either one as its
    // format string. They differ only in the blanks after colons and commas.
    const char* quiet =
        R"({"frame":%d,"time":%s,"events":[],"activated":[],"deactivated":[],"log":[],)"
        R"("routines_started":[],"routines_ended":[],"urls":[],"scene":%d})";
    const char* spaced =
        R"({"frame": %d, "time": %s, "events": [], "activated": [], "deactivated": [], "log": [],)"
        R"( "routines_started": [], "routines_ended": [], "urls": [], "scene": %d})";
    probe::TempContent t;
    // Writes frame 0, the rows in the given form, and frame 7. The first and last lines change an
    // object's activity, so they are not quiet and can be spaced alike in both files. The stream
    // closes on return, so the reader finds the complete file.
    const auto write = [&](const char* form, const std::string& name) {
        const auto path = t.outside() / name;
        std::ofstream out(path);
        out << R"({"frame":0,"time":0.0,"events":[],"activated":["A"],"deactivated":[],"log":[],)"
               R"("routines_started":[],"routines_ended":[],"urls":[],"scene":0})"
            << '\n';
        // clang-format off
        struct Row { int frame; const char* time; int scene; };
        // The times are texts so that they reach the file character for character, the exponent of
        // "1e0" included.
        const Row rows[] = {
            {.frame = 1, .time = "0.1",  .scene = 0},
            {.frame = 2, .time = "0.7",  .scene = 0},  // a lengthened frame
            {.frame = 3, .time = "0.8",  .scene = 1},  // a switch with nothing else
            {.frame = 5, .time = "1e0",  .scene = 1},  // a gap, and an exponent
            {.frame = 6, .time = "1.1",  .scene = -1},
        };
        // clang-format on
        char buffer[512];
        for (const Row& r : rows) {
            std::snprintf(buffer, sizeof buffer, form, r.frame, r.time, r.scene);
            out << buffer << '\n';
        }
        out << R"({"frame":7,"time":1.2,"events":[],"activated":[],"deactivated":["A"],"log":[],)"
               R"("routines_started":[],"routines_ended":[],"urls":[],"scene":-1})"
            << '\n';
        return path;
    };
    const app::TraceRead a = app::read_trace_for_report(write(quiet, "quiet.jsonl"));
    const app::TraceRead b = app::read_trace_for_report(write(spaced, "spaced.jsonl"));
    ASSERT_TRUE(a.run) << a.problem;
    ASSERT_TRUE(b.run) << b.problem;
    // Fatal, since the loop below indexes b by the length of a.
    ASSERT_EQ(a.run->clock.size(), b.run->clock.size());
    for (std::size_t i = 0; i < a.run->clock.size(); ++i) {
        EXPECT_EQ(a.run->clock[i].frame, b.run->clock[i].frame);
        EXPECT_DOUBLE_EQ(a.run->clock[i].step, b.run->clock[i].step);
    }
    EXPECT_EQ(a.run->clock.size(), 4u);
    // The negative number counts as a scene of its own: 0, then 1, then -1 make three.
    ASSERT_EQ(a.run->scenes.size(), 3u);
    ASSERT_EQ(b.run->scenes.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(a.run->scenes[i].scene, b.run->scenes[i].scene);
        EXPECT_EQ(a.run->scenes[i].begin, b.run->scenes[i].begin);
        EXPECT_EQ(a.run->scenes[i].end, b.run->scenes[i].end);
    }
    EXPECT_EQ(a.run->marks.size(), b.run->marks.size());
    // One past frame 7, the last line written.
    EXPECT_EQ(a.run->end_frame, 8u);
}

// A trace of a good first line and then `rest`.
std::filesystem::path trace_of(const probe::TempContent& t, const std::string& rest) {
    // Each call writes the same file anew, so a test must be done with one trace before it makes
    // the next. The temporary stream closes at the end of the statement, before the path is handed
    // out.
    const auto path = t.outside() / "t.jsonl";
    std::ofstream(path, std::ios::binary) << report_test::trace_line(0).dump() << '\n' << rest;
    return path;
}

// Hostile lines are refused naming the file and line, before they reach the
// recursive parser or are held whole.
TEST(ReportTrace, RefusesDeepNestingAndOverlongLinesNamingTheLine) {
    probe::TempContent t;
    // Deep values in a marked frame: its record would be copied and dumped
    // recursively.
    std::string deep = report_test::trace_line(1, R"({"events":["x"]})").dump();
    // Takes off the object's closing brace, adds one more key and closes the object again. The
    // line stays well-formed JSON, and only its depth is out of bounds.
    deep.pop_back();
    deep += ",\"values\":" + std::string(200'000, '[') + std::string(200'000, ']') + "}\n";
    std::string problem;
    EXPECT_FALSE(app::write_report(trace_of(t, deep), t.outside() / "p.html", "t", problem));
    EXPECT_EQ(problem.rfind((t.outside() / "t.jsonl").string() +
                                ":2: expected nesting at most 256 deep, found deeper at line 1, ",
                            0),
              0u)
        << problem;

    std::string longer = report_test::trace_line(1).dump();
    // 10 is the length of "events":[ with its quotes, so the filler lands inside the list. This
    // relies on dump() writing no blanks and on the list being empty. The filler alone has the
    // full permitted length, so the rest of the line takes it over the limit.
    longer.insert(longer.find("\"events\":[") + 10,
                  "\"" + std::string(app::kMaxTraceLineBytes, 'e') + "\"");
    const app::TraceRead read = app::read_trace_for_report(trace_of(t, longer + "\n"));
    EXPECT_FALSE(read.run);
    EXPECT_NE(
        read.problem.find(":2: expected a line of at most 67108864 bytes, found a longer one"),
        std::string::npos)
        << read.problem;
}

TEST(ReportTrace, ATraceCutAtItsCapIsReadUpToItsCut) {
    probe::TempContent t;
    const std::string why =
        "the trace passed its cap of 300 bytes in frame 2; the trace ends before it";
    app::TraceRead read = app::read_trace_for_report(
        trace_of(t, report_test::trace_line(1, R"({"log":["x"]})").dump() + "\n{\"truncated\":\"" +
                        why + "\"}\n"));
    ASSERT_TRUE(read.run) << read.problem;
    // The reason is handed on word for word. The line that holds it adds no frame: frames 0 and 1
    // were read, so the run ends at 2.
    EXPECT_EQ(read.run->truncated, why);
    EXPECT_EQ(read.run->end_frame, 2u);
    EXPECT_EQ(read.run->marks.size(), 1u);

    // Nothing may follow the cut.
    read = app::read_trace_for_report(trace_of(
        t, "{\"truncated\":\"" + why + "\"}\n" + report_test::trace_line(1).dump() + "\n"));
    EXPECT_FALSE(read.run);
    EXPECT_NE(
        read.problem.find(":3: expected the trace to end after the line that says it was cut"),
        std::string::npos)
        << read.problem;
}

}  // namespace
