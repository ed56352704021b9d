/*
 * Checks how trace frames are folded into the lanes, scenes, marks and clock of a run. Most tests
 * give their frames as small JSON texts: build() turns these into trace lines and feeds them in
 * order to one RunBuilder, whose finish() gives the Run to inspect. The clock test adds its lines
 * itself. spans_of() flattens a lane into text such as "[10,25)[40,50)", so one comparison covers
 * the number, the bounds and the destroyed marks of its bars. Bounds are half-open, and frame
 * numbers may skip.
 */
#include "app/report/report_run.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "support/report_traces.hpp"

namespace {

using report_test::trace_line;

// One trace line, with keys as the text of a JSON object. The pointer is not owned, so text put
// together at run time has to outlive the call to build(), as the strings in the routine test do.
struct FrameKeys {
    std::uint64_t frame;
    const char* keys;
    int scene = 0;
};

// finish() has to come last, because a bar that is still open can only be closed once the last
// frame is known.
app::Run build(const std::vector<FrameKeys>& frames) {
    app::RunBuilder b;
    for (const FrameKeys& f : frames)
        b.add(trace_line(f.frame, f.keys, f.scene));
    return b.finish();
}

// An activity lane has an empty routine and a routine lane has "Component.Name", so the default
// argument picks activity. "no lane" differs from the empty text that a lane without bars would
// give. A destroyed bar gets its frame appended: begin 12, end 30, destroyed 30 reads
// "[12,30)x30".
std::string spans_of(const app::Run& run, const std::string& object,
                     const std::string& routine = {}) {
    for (const app::Lane& l : run.lanes) {
        if (l.object != object || l.routine != routine) continue;
        std::string s;
        for (const app::Span& span : l.spans)
            s += "[" + std::to_string(span.begin) + "," + std::to_string(span.end) + ")" +
                 (span.destroyed ? "x" + std::to_string(*span.destroyed) : "");
        return s;
    }
    return "no lane";
}

TEST(ReportRun, ActivityLanesStartWithTheFirstChangeAfterTheSceneLoads) {
    const app::Run run = build({
        {0, R"({"activated": ["Canvas", "Canvas/Info", "Canvas/Quiet"]})"},
        {1, "{}"},
        {10, R"({"activated": ["Canvas/Panel"]})"},
        {25, R"({"deactivated": ["Canvas/Panel", "Canvas/Info"]})"},
        {30, R"({"activated": ["Blip"], "deactivated": ["Blip"]})"},
        {40, R"({"activated": ["Canvas/Panel"]})"},
        {49, "{}"},
    });
    // No change closes the second bar, so it runs to the end of the run: last frame 49 plus one
    // gives 50.
    EXPECT_EQ(spans_of(run, "Canvas/Panel"), "[10,25)[40,50)");
    // Active since the load: its bar reaches back to frame 0.
    EXPECT_EQ(spans_of(run, "Canvas/Info"), "[0,25)");
    // Switched on and off within frame 30, it still gets a bar one frame wide instead of an empty
    // one.
    EXPECT_EQ(spans_of(run, "Blip"), "[30,31)");
    // Objects activated by the load that never change again get no lane, although they stay active
    // for the whole run.
    EXPECT_EQ(spans_of(run, "Canvas/Quiet"), "no lane");
    EXPECT_EQ(spans_of(run, "Canvas"), "no lane");
    // Fatal on a mismatch, because the checks below index the vector.
    ASSERT_EQ(run.lanes.size(), 3u);
    EXPECT_EQ(run.lanes[0].object, "Canvas/Panel");  // first change at 10
    EXPECT_EQ(run.lanes[1].object, "Canvas/Info");   // and these at 25, 30
    EXPECT_EQ(run.lanes[2].object, "Blip");
    EXPECT_EQ(run.end_frame, 50u);
}

TEST(ReportRun, RoutineSpansRunFromStartToEndAndOverlapsMerge) {
    const char* fade = R"({"object": "Logo", "component": "Fader", "name": "FadeIn"})";
    // The comma goes before each copy but the first, which keeps the list valid JSON for any n.
    const auto keys = [&](const char* which, int n) {
        std::string list;
        for (int i = 0; i < n; ++i)
            list += std::string(i ? "," : "") + fade;
        return std::string("{\"") + which + "\": [" + list + "]}";
    };
    const std::string start = keys("routines_started", 1), end = keys("routines_ended", 1);
    const std::string both =
        R"({"routines_started": [)" + std::string(fade) + R"(], "routines_ended": [)" + fade + "]}";
    const app::Run run = build({
        {0, "{}"},
        {5, start.c_str()},
        {8, start.c_str()},  // a second one while the first runs
        {12, end.c_str()},
        {20, end.c_str()},
        {30, both.c_str()},  // started and ended in one frame
        {40, start.c_str()},
        {44, "{}"},
    });
    // Frame 5 makes one running copy, 8 makes two, 12 leaves one and 20 none, so the first bar is
    // [5,20). Start and end in frame 30 give a bar of one frame. The start at 40 has no end, so
    // its bar closes at 45, one past the last frame.
    EXPECT_EQ(spans_of(run, "Logo", "Fader.FadeIn"), "[5,20)[30,31)[40,45)");
}

TEST(ReportRun, ASceneSwitchClosesTheBarsOfTheSceneItLeaves) {
    const app::Run run = build({
        {0, R"({"activated": ["A"]})"},
        {3, R"({"deactivated": ["A"]})"},
        {4, R"({"activated": ["A"]})"},
        {9, R"({"activated": ["B", "A"]})", 1},  // the new scene's own objects
        {15, "{}", 1},
    });
    // The new scene's "A" goes on in the same lane once that scene runs.
    EXPECT_EQ(spans_of(run, "A"), "[0,3)[4,10)[10,16)");
    // B came with the new scene and did not change afterwards, so it is treated like an object
    // loaded in frame 0.
    EXPECT_EQ(spans_of(run, "B"), "no lane");
    ASSERT_EQ(run.scenes.size(), 2u);
    // The line of frame 9 already names scene 1, yet that frame still belongs to scene 0. The old
    // scene ends at 10 and the new one begins there, with no gap or overlap.
    EXPECT_EQ(run.scenes[0].end, 10u);
    EXPECT_EQ(run.scenes[1].begin, 10u);
    EXPECT_EQ(run.scenes[1].end, 16u);
}

TEST(ReportRun, AnObjectDestroyedWhileActiveEndsItsBarInThatFrameMarkedDestroyed) {
    const app::Run run = build({
        {0, R"({"activated": ["Doomed", "Doomed/Child", "Kept"]})"},
        {12, R"({"activated": ["Panel"]})"},
        // As the trace writer writes it: deactivated, and destroyed.
        {30, R"({"deactivated": ["Panel", "Doomed", "Doomed/Child"],
                 "destroyed": ["Panel", "Doomed", "Doomed/Child"]})"},
        {35, R"({"activated": ["Blip"]})"},
        {36, R"({"activated": ["Blip"], "deactivated": ["Blip"], "destroyed": ["Blip"]})"},
        // A trace that lists the destruction alone ends the bar the same.
        {40, R"({"destroyed": ["Kept"]})"},
        {44, R"({"deactivated": ["Gone"], "destroyed": ["Gone"]})"},  // never active here
        {50, "{}"},
    });
    EXPECT_EQ(spans_of(run, "Panel"), "[12,30)x30");
    // Active since the load: its bar reaches back to frame 0.
    EXPECT_EQ(spans_of(run, "Doomed"), "[0,30)x30");
    EXPECT_EQ(spans_of(run, "Doomed/Child"), "[0,30)x30");
    // Activated in frame 35 and again, as a new object of that path, in 36
    // while the old one went: the trace does not tell them apart.
    EXPECT_EQ(spans_of(run, "Blip"), "[35,36)x36");
    EXPECT_EQ(spans_of(run, "Kept"), "[0,40)x40");
    EXPECT_EQ(spans_of(run, "Gone"), "no lane");
}

TEST(ReportRun, ASceneSwitchEndsTheBarsOfDestroyedObjectsWithoutADestroyedMark) {
    const app::Run run = build({
        {0, R"({"activated": ["A"]})"},
        {3, R"({"deactivated": ["A"]})"},
        {4, R"({"activated": ["A"]})"},
        {9, R"({"deactivated": ["A"], "destroyed": ["A"], "activated": ["B"]})", 1},
        {12, R"({"deactivated": ["B"], "destroyed": ["B"]})", 1},
    });
    // The destruction falls into the switching frame, so the bar ends at 10 with the old scene and
    // carries no "x9".
    EXPECT_EQ(spans_of(run, "A"), "[0,3)[4,10)");
    // B has no earlier bar, so its own reaches back to the switching frame 9. In the earlier scene
    // test the new bar of A began at 10, because the old one ran up to there. A destruction after
    // the switch is marked as usual.
    EXPECT_EQ(spans_of(run, "B"), "[9,12)x12");
}

TEST(ReportRun, MarksGatherAFramesLinesByKindAndTheFirstFailureIsKept) {
    const app::Run run = build({
        {0, R"({"log": ["hello", "error: Logo Fader.Update: boom", "again"], "errors": [1]})"},
        {2, R"({"expectations": [{"line": 4, "expect": "scene 0", "passed": true}]})"},
        {6, R"({"expectations": [{"line": 5, "expect": "active A", "passed": false,
                 "saw": "inactive"}], "refused": [{"line": 7, "text": "cannot click B"}]})"},
        {9, R"({"expectations": [{"line": 8, "expect": "scene 1", "passed": false,
                 "saw": "scene 0"}], "urls": ["https://example.com"]})"},
    });
    ASSERT_TRUE(run.has_failure);
    EXPECT_EQ(run.first_failure, 6u);
    EXPECT_EQ(run.passed, 1u);
    // Two expectations that did not pass and one refused command make three.
    EXPECT_EQ(run.failed, 3u);
    std::vector<std::string> seen;
    for (const app::Mark& m : run.marks) {
        std::string joined;
        for (const std::string& l : m.lines)
            joined += "|" + l;
        seen.push_back(std::to_string(m.frame) + ":" + std::to_string(static_cast<int>(m.kind)) +
                       joined);
    }
    // Each text is frame, kind and lines, so the numeric kinds are pinned too: 1 log, 2 error, 3
    // opened address, 4 passed, 5 failed. Marks of one frame are ordered by kind, as 9:3 before
    // 9:5 shows. The indices in "errors" count from zero into "log", so [1] takes the middle line
    // out of the log mark.
    const std::vector<std::string> expected = {
        "0:1|hello|again",
        "0:2|error: Logo Fader.Update: boom",
        "2:4|line 4: expect scene 0",
        "6:5|line 5: expected active A, saw inactive|line 7: cannot click B",
        "9:3|open https://example.com",
        "9:5|line 8: expected scene 1, saw scene 0",
    };
    EXPECT_EQ(seen, expected);
    // Only frames with marks keep their record.
    EXPECT_EQ(run.records.size(), 4u);
    EXPECT_EQ(run.records.count(1), 0u);
}

TEST(ReportRun, OlderTracesWithoutErrorIndicesTakeTheHostsPrefix) {
    const app::Run run = build({{0, R"({"log": ["error: x", "fine"]})"}});
    // With no indices given, the "error: " at the start of a text decides. The log mark comes
    // first even though the error was logged first.
    ASSERT_EQ(run.marks.size(), 2u);
    EXPECT_EQ(run.marks[0].kind, app::MarkKind::Log);
    EXPECT_EQ(run.marks[1].kind, app::MarkKind::Error);
}

TEST(ReportRun, TheClockKeepsAPointOnlyWhereTheStepChanges) {
    app::RunBuilder b;
    // 10 fps, and frame 10 lasting 0.5 s: frame 10 ends at 1.4 s, 11 at 1.5 s.
    for (std::uint64_t f = 0; f <= 20; ++f) {
        scenefile::Json line = trace_line(f, "{}", 0, 10);
        // Puts frame 10 at 1.4 s where 10 fps would put it at 1.0 s, and goes on in steps of 0.1
        // s, so only the step from 9 to 10 differs.
        if (f >= 10) line["time"] = 1.4 + static_cast<double>(f - 10) * 0.1;
        b.add(line);
    }
    const app::Run run = b.finish();
    // A point's step is the time from its frame to the next: 0.1 from frame 0, 1.4 - 0.9 = 0.5
    // from frame 9, and 0.1 again from frame 10. Sums such as 1.4 + 3 * 0.1 are rounded, so steps
    // that differ only in their last bits must count as equal, or more points would appear.
    ASSERT_EQ(run.clock.size(), 3u);
    EXPECT_EQ(run.clock[0].frame, 0u);
    EXPECT_NEAR(run.clock[0].step, 0.1, 1e-12);
    EXPECT_EQ(run.clock[1].frame, 9u);
    EXPECT_NEAR(run.clock[1].step, 0.5, 1e-12);
    EXPECT_EQ(run.clock[2].frame, 10u);
    EXPECT_NEAR(run.clock[2].time, 1.4, 1e-12);
    EXPECT_NEAR(run.clock[2].step, 0.1, 1e-12);
}

}  // namespace
