/*
 * Plays short scripts on a small scene and checks when inputs act, how failed expectations and
 * refused inputs are reported, and how long a run lasts. A played case hands its text to play(),
 * which loads it, builds the scene through a callback, runs it and returns the failure lines. The
 * counts are then read from result and the recorded drags from probe, so both are looked at only
 * after play(). The last cases need no run: they check the frame arithmetic and the check of names
 * against the registry.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "app/session/session_player.hpp"
#include "scenefile/probe.hpp"
#include "scenefile/temp_content.hpp"
#include "support/case_name.hpp"
#include "support/session_play.hpp"
#include "support/shell_command.hpp"

namespace {

namespace fs = std::filesystem;
using probe::Probe;

// A runtime at `fps` whose scene 0 has a pressable "Button" bound to the
// Probe on "Pad", which also carries a drag surface.
class Player : public testing_support::SessionPlay {
protected:
    // GoogleTest calls this before the test body, so capture is on before play() builds a scene
    // that may log.
    void SetUp() override { runtime.log().capture(1000); }

    // Runs `text` and returns the failure lines.
    std::string play(const std::string& text, app::TraceWriter* trace = nullptr) {
        load_script(text);
        return run(
            [this](host::Scene& s) {
                host::Object& pad = s.create_root("Pad");
                pad.add_component<host::DragSurface>();
                // The test reads this pointer after the run, while the scene owns the component.
                // Its target is left unset, which gives the one error per frame that the "expect
                // errors 3" line counts.
                probe = &pad.add_component<Probe>();
                auto& button = s.create_root("Button").add_component<host::Button>();
                button.onClick.push_back({host::ComponentRef(probe), "Poke"});
                // Created inactive, so a click on it is refused although it has a Button.
                s.create_root("Off", false).add_component<host::Button>();
            },
            trace);
    }

    Probe* probe = nullptr;
};

TEST_F(Player, ActsInTheFirstFrameAtOrAfterTheTimeAndChecksAtItsEnd) {
    // At 10 fps, 0.25 s falls in frame 3 (0.3 s); the click's effect is
    // visible to an expectation of the same time.
    const std::string failures = play(R"(
at 0.2 expect field Pad#Probe.hits == 0
at 0.25 click Button
at 0.25 expect field Pad#Probe.hits == 1
end 0.5
)");
    EXPECT_EQ(failures, "");
    // "end 0.5" at 10 fps falls in frame 5, and frame 0 counts too.
    EXPECT_EQ(result.frames, 6u);  // frames 0..5
    EXPECT_EQ(result.expectations, 2u);
}

TEST_F(Player, DragsBeginAndMoveInTheFirstFrameThenOnePerFrame) {
    EXPECT_EQ(play("at 0.25 drag Pad 0 40 frames 4\nend 1\n"), "");
    // 0.25 s falls in frame 3, and four frames from there are 3 to 6. The script gives the whole
    // distance, so 40 px over 4 frames is 10 px in each.
    EXPECT_EQ(probe->drag_frames, (std::vector<std::uint64_t>{3, 4, 5, 6}));
    for (const host::Vec2& d : probe->drags)
        EXPECT_EQ(d, host::Vec2(0, 10));
}

TEST_F(Player, ReportsEveryFailedExpectationWithItsLineAndWhatWasSeen) {
    // The probe's update logs a missing reference each frame: 3 errors by frame 2.
    const std::string failures = play(R"(at 0 click Button
at 0 expect field Pad#Probe.hits == 2
at 0 expect inactive Pad
at 0.1 expect field Pad#Probe.speed == 2.7
at 0.1 expect log "never logged" count 1
at 0.2 click Off
at 0.2 expect errors 3
at 0.2 expect scene 1
at 0.2 expect url "https://example.com"
)");
    EXPECT_EQ(failures,
              "s.session:2: expected field Pad#Probe.hits == 2, saw 1\n"
              "s.session:3: expected inactive Pad, saw active\n"
              "s.session:5: expected log \"never logged\" count 1, saw count 0\n"
              "s.session:6: cannot click Off: the object is inactive\n"
              "s.session:8: expected scene 1, saw scene 0\n"
              "s.session:9: expected url \"https://example.com\", saw it not opened\n");
    EXPECT_EQ(result.expectations, 7u);
    EXPECT_EQ(result.failures, 5u);
    EXPECT_EQ(result.refused_inputs, 1u);
}

class PlayerRunLength : public Player, public ::testing::WithParamInterface<const char*> {};

// The player's own loop and frames_to_run must agree, also for times such as 0.3 and 0.7 that
// binary floating point cannot hold exactly.
TEST_P(PlayerRunLength, RunsAsManyFramesAsTheRunLengthCheckCounts) {
    play(std::string("end ") + GetParam() + "\n");
    EXPECT_EQ(result.frames, app::frames_to_run(script.last_time(), 10));
}

INSTANTIATE_TEST_SUITE_P(Ends, PlayerRunLength,
                         ::testing::Values("0", "0.05", "0.1", "0.25", "0.3", "0.7", "1",
                                           "2.0000000001"),
                         // "0.05" runs as End0_05.
                         [](const auto& test) {
                             std::string name = std::string("End") + test.param;
                             // GoogleTest allows only letters, digits and underscores in a
                             // parameter name.
                             std::replace(name.begin(), name.end(), '.', '_');
                             return name;
                         });

TEST_F(Player, RunsOnWhenTheTraceReachesItsCapAndKeepsItCut) {
    probe::TempContent t;
    const fs::path target = t.outside() / "t.jsonl";
    app::TraceWriter trace(target, 2000);
    play("end 100\n", &trace);
    // Reaching the cap is not a failure of the writer, so the run goes on to frame 1000.
    EXPECT_FALSE(trace.failed());
    EXPECT_EQ(result.frames, 1001u);  // every frame the script asks for
    std::string problem;
    ASSERT_TRUE(trace.finish(problem)) << problem;
    // The search stops before the frame number, so a change in record size does not break this
    // test.
    EXPECT_NE(trace.truncation().find("the trace passed its cap of 2000 bytes in frame "),
              std::string::npos)
        << trace.truncation();
    EXPECT_NE(testing_support::slurp(target).find("{\"truncated\":"), std::string::npos);
}

struct RunLength {
    const char* name;
    double last;
    int fps;
    std::uint64_t frames;
};

class FramesToRun : public ::testing::TestWithParam<RunLength> {};

TEST_P(FramesToRun, CountsFrameZeroAndTheFrameAtTheLastTime) {
    EXPECT_EQ(app::frames_to_run(GetParam().last, GetParam().fps), GetParam().frames);
}

// 0.25 s at 10 fps is 2.5 frames, so the last is frame 3 and the count 4. The long runs would show
// a rounding slip: 9999.999 s at 1000 fps is frame 9,999,999, and one frame too many would miss
// the expected ten million.
INSTANTIATE_TEST_SUITE_P(
    Lengths, FramesToRun,
    ::testing::Values(RunLength{"Zero", 0, 60, 1}, RunLength{"QuarterSecondAt10", 0.25, 10, 4},
                      RunLength{"OneSecondAt60", 1, 60, 61},
                      RunLength{"ThirdOfASecondAt3", 1.0 / 3, 3, 2},
                      RunLength{"JustBelowTenThousand", 9999.999, 1000, 10'000'000},
                      RunLength{"TenThousand", 10000, 1000, 10'000'001},
                      RunLength{"HundredThousand", 100000, 1000, 100'000'001}),
    testing_support::CaseName{});

TEST(SessionScriptCheck, NamesUnknownTypesAndFieldsBeforeRunning) {
    const auto registry = probe::make_registry();
    const auto parsed = app::parse_session_script(
        "at 0 expect field A#Prob.hits == 1\nat 0 expect field A#Probe.hit == 1\n");
    // The parser is given no registry, so only this step can tell that Prob and hit are unknown.
    // In the second line the type is known, so the complaint moves on to the field.
    const auto errors = app::validate_script(parsed.script, *registry);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].line, 1);
    EXPECT_EQ(errors[0].message,
              "expected a registered component type, found \"Prob\", did you mean \"Probe\"?");
    EXPECT_EQ(errors[1].message,
              "expected a field of Probe, found \"hit\", did you mean \"hits\"?");
}

}  // namespace
