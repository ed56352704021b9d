/*
 * Checks that a trace gives the same run whether its quiet frames are written compactly or with
 * blanks. One lambda writes both files from the same rows and changes only the format string. The
 * two runs are then compared entry by entry in clock and scenes, and by their number of marks.
 * Some fixed numbers are checked as well, so two runs that are wrong in the same way do not pass
 * unnoticed.
 */
#include "app/report/report_trace.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "scenefile/temp_content.hpp"

namespace {

// Quiet frames are read by a shortcut when written as the writer writes
// them; the same frames spaced differently take the full parse. Both must
// give the same run, scene switches and clock changes included.
TEST(ReportTrace, QuietFramesReadTheSameByTheShortcutAndByTheFullParse) {
    // This has to match the trace writer's layout exactly. If it drifted from that, both files
    // would take the full parse and the comparison would show nothing about the shortcut.
    const char* quiet =
        R"({"frame":%d,"time":%s,"events":[],"activated":[],"deactivated":[],"log":[],)"
        R"("routines_started":[],"routines_ended":[],"urls":[],"scene":%d})";
    const char* spaced =
        R"({"frame": %d, "time": %s, "events": [], "activated": [], "deactivated": [], "log": [],)"
        R"( "routines_started": [], "routines_ended": [], "urls": [], "scene": %d})";
    probe::TempContent t;
    const auto write = [&](const char* form, const std::string& name) {
        const auto path = t.outside() / name;
        std::ofstream out(path);
        out << R"({"frame":0,"time":0.0,"events":[],"activated":["A"],"deactivated":[],"log":[],)"
               R"("routines_started":[],"routines_ended":[],"urls":[],"scene":0})"
            << '\n';
        // clang-format off
        struct Row { int frame; const char* time; int scene; };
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
            // A filled line stays below 200 characters in either form, so the buffer does not cut
            // it short.
            std::snprintf(buffer, sizeof buffer, form, r.frame, r.time, r.scene);
            out << buffer << '\n';
        }
        out << R"({"frame":7,"time":1.2,"events":[],"activated":[],"deactivated":["A"],"log":[],)"
               R"("routines_started":[],"routines_ended":[],"urls":[],"scene":-1})"
            << '\n';
        return path;
    };
    // Two names keep both files side by side in the same temporary directory.
    const app::TraceRead a = app::read_trace_for_report(write(quiet, "quiet.jsonl"));
    const app::TraceRead b = app::read_trace_for_report(write(spaced, "spaced.jsonl"));
    ASSERT_TRUE(a.run) << a.problem;
    ASSERT_TRUE(b.run) << b.problem;
    ASSERT_EQ(a.run->clock.size(), b.run->clock.size());
    for (std::size_t i = 0; i < a.run->clock.size(); ++i) {
        EXPECT_EQ(a.run->clock[i].frame, b.run->clock[i].frame);
        // Allows a difference of a few units in the last place, as fits values computed from
        // decimal times.
        EXPECT_DOUBLE_EQ(a.run->clock[i].step, b.run->clock[i].step);
    }
    EXPECT_EQ(a.run->clock.size(), 4u);
    ASSERT_EQ(a.run->scenes.size(), 3u);
    ASSERT_EQ(b.run->scenes.size(), 3u);
    // Both lists were asserted to hold 3 entries, so the fixed bound stays within them.
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(a.run->scenes[i].scene, b.run->scenes[i].scene);
        EXPECT_EQ(a.run->scenes[i].begin, b.run->scenes[i].begin);
        EXPECT_EQ(a.run->scenes[i].end, b.run->scenes[i].end);
    }
    EXPECT_EQ(a.run->marks.size(), b.run->marks.size());
    // The end is exclusive: the last frame, 7, plus one.
    EXPECT_EQ(a.run->end_frame, 8u);
}

}  // namespace
