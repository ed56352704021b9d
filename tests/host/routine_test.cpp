/*
 * Checks when routines start, resume and end by stepping the runtime frame by frame and comparing
 * recorded frame numbers. A test loads a scene with one Runner, then passes the Runner's own
 * coroutines to run(), which executes each up to its first wait. f.frames(n) resumes them later,
 * and mark() stamps each point reached with the clock's frame. The first frame after a load is
 * frame 0 with no delta, so f.frames(n) straight after it ends in frame n - 1.
 */
#include <gtest/gtest.h>

#include "support/case_name.hpp"
#include "support/runtime_fixture.hpp"

namespace {

using testing_support::RuntimeFixture;

// Starts routines given by the test and records the frames they reach.
class Runner : public host::Component {
public:
    std::vector<std::pair<std::string, std::uint64_t>> marks;
    void mark(const std::string& what) { marks.emplace_back(what, runtime().clock().frame()); }
    // Gives the first mark with this text. UINT64_MAX means it was not reached, which is how tests
    // prove that a routine stopped early.
    std::uint64_t frame_of(const std::string& what) const {
        for (const auto& [w, f] : marks)
            if (w == what) return f;
        return UINT64_MAX;
    }

    // The coroutine passed in has not run yet: its body begins inside start_routine. The name ends
    // up in log lines, as in "Runner.Fill".
    host::RoutineId run(host::Routine r, std::string_view name = "routine") {
        return start_routine(std::move(r), name);
    }
    void stop(host::RoutineId id) { stop_routine(id); }

    // The text is taken by value because the coroutine outlives the calling expression; a
    // reference to a temporary would dangle after the wait.
    host::Routine wait_then_mark(double s, std::string what) {
        mark(what + ".begin");
        co_await host::seconds(s);
        mark(what);
    }
    host::Routine next_frame_then_mark(std::string what) {
        co_await host::next_frame();
        mark(what);
    }
    // If the other routine has already ended, this does not suspend, and the mark is made during
    // the start.
    host::Routine wait_for(host::RoutineId other, std::string what) {
        co_await host::ended(other);
        mark(what);
    }
    host::Routine deactivate_self_then_mark() {
        co_await host::next_frame();
        object().set_active(false);
        mark("after deactivate");  // the current step still finishes
        co_await host::next_frame();
        mark("never");
    }
    // Alternates the two kinds of wait that end in the next frame, so the count equals the frames
    // stepped.
    host::Routine count_zero_waits(int& count) {
        for (;;) {
            co_await host::seconds(0.0);
            ++count;
            co_await host::next_frame();
            ++count;
        }
    }
    // Waiting first makes the exception leave a resumed step, not the call that starts the
    // routine.
    host::Routine fail_after(double s) {
        co_await host::seconds(s);
        throw host::MissingReference("missing reference 'Logo': not set");
    }
};

struct WaitCase {
    const char* name;
    double fps;
    float scale;
    double seconds;
    std::uint64_t expected_frame;  // wait begun in frame 1
};

class SecondsWait : public ::testing::TestWithParam<WaitCase> {};

// The wait begins in frame 1, so one lasting n frames ends in frame n + 1.
TEST_P(SecondsWait, ResumesOnTheExpectedFrame) {
    const WaitCase c = GetParam();
    RuntimeFixture f(c.fps);
    Runner* r = nullptr;
    f.load([&](host::Scene& s) { r = &s.create_root("R").add_component<Runner>(); });
    f.runtime.clock().set_time_scale(c.scale);
    f.frames(2);  // frame 0 (delta 0) and frame 1
    r->run(r->wait_then_mark(c.seconds, "done"));
    f.frames(400);
    EXPECT_EQ(r->frame_of("done"), c.expected_frame);
}

// At 60 fps, 2.0 s is 120 frames, hence 1 + 120 = 121. The float values widen to slightly more
// than their decimals: 0.05f is about 0.0500000007, just over 3 frames. A strict comparison would
// resume in frame 5, so frame 4 requires that tiny excess to be tolerated.
INSTANTIATE_TEST_SUITE_P(Cases, SecondsWait,
                         // clang-format off
    ::testing::Values(
        WaitCase{.name = "ZeroIsTheNextFrame",       .fps = 60, .scale = 1.0f, .seconds = 0.0,          .expected_frame = 2},
        WaitCase{.name = "TwoSecondsIs120Frames",    .fps = 60, .scale = 1.0f, .seconds = 2.0,          .expected_frame = 121},
        WaitCase{.name = "Float2_2Is132Frames",      .fps = 60, .scale = 1.0f, .seconds = double{2.2f},  .expected_frame = 133},
        WaitCase{.name = "Float0_05Is3Frames",       .fps = 60, .scale = 1.0f, .seconds = double{0.05f}, .expected_frame = 4},
        WaitCase{.name = "HalfSpeedDoublesTheFrames", .fps = 60, .scale = 0.5f, .seconds = 1.0,          .expected_frame = 121},
        WaitCase{.name = "NegativeIsTheNextFrame",   .fps = 60, .scale = 1.0f, .seconds = -1.0,         .expected_frame = 2},
        WaitCase{.name = "Float0_1At30Fps",          .fps = 30, .scale = 1.0f, .seconds = double{0.1f},  .expected_frame = 4}),
    testing_support::CaseName{});
// clang-format on

TEST(Routines, StartRunsSynchronouslyToTheFirstWait) {
    // No frame is stepped: the mark must exist once run() returns.
    RuntimeFixture f;
    Runner* r = nullptr;
    f.load([&](host::Scene& s) { r = &s.create_root("R").add_component<Runner>(); });
    r->run(r->wait_then_mark(1.0, "x"));
    EXPECT_EQ(r->frame_of("x.begin"), 0u);
}

TEST(Routines, WaitsBegunInTheRoutinePhaseResumeInTheNextFrame) {
    RuntimeFixture f;
    Runner* r = nullptr;
    f.load([&](host::Scene& s) { r = &s.create_root("R").add_component<Runner>(); });
    int count = 0;
    r->run(r->count_zero_waits(count));
    f.frames(10);
    EXPECT_EQ(count, 10);  // one step per frame, never a loop within a frame
    f.runtime.clock().set_time_scale(0.0f);
    f.frames(10);
    EXPECT_EQ(count, 20);  // zero waits still end with the clock frozen
}

// Half a second is 30 frames. Frames 1 to 1000 add no scaled time, so the whole wait is still left
// at frame 1000 and ends in frame 1030.
TEST(Routines, TimeScaleZeroFreezesWaitsAndTheyResumeAfterwards) {
    RuntimeFixture f;
    Runner* r = nullptr;
    f.load([&](host::Scene& s) { r = &s.create_root("R").add_component<Runner>(); });
    f.frames(1);
    r->run(r->wait_then_mark(0.5, "half"));
    f.runtime.clock().set_time_scale(0.0f);
    f.frames(1000);
    EXPECT_EQ(r->frame_of("half"), UINT64_MAX);
    f.runtime.clock().set_time_scale(1.0f);
    const auto resumed_from = f.frame();
    f.frames(40);
    EXPECT_EQ(r->frame_of("half"), resumed_from + 30);
}

TEST(Routines, DeactivatingAnAncestorStopsRoutinesButDisablingDoesNot) {
    RuntimeFixture f;
    Runner* r = nullptr;
    f.load(
        [&](host::Scene& s) { r = &s.create_root("P").create_child("C").add_component<Runner>(); });
    f.frames(1);
    r->run(r->wait_then_mark(0.1, "kept"));
    r->set_enabled(false);
    f.frames(10);
    EXPECT_NE(r->frame_of("kept"), UINT64_MAX);

    r->run(r->wait_then_mark(0.1, "stopped"));
    // No frame runs between these calls: deactivation itself ends the child's routine, and
    // reactivation does not revive it.
    f.at("P").set_active(false);
    f.at("P").set_active(true);
    f.frames(20);
    EXPECT_EQ(r->frame_of("stopped"), UINT64_MAX);
    EXPECT_EQ(f.runtime.scheduler().live_count(), 0u);
}

TEST(Routines, StartingOnAnInactiveObjectStartsNothingAndLogs) {
    RuntimeFixture f;
    Runner* r = nullptr;
    f.load([&](host::Scene& s) { r = &s.create_root("R", false).add_component<Runner>(); });
    // The id tests false, and the absent "x.begin" mark proves the body was not entered.
    const host::RoutineId id = r->run(r->wait_then_mark(0.0, "x"), "Fill");
    EXPECT_FALSE(id);
    EXPECT_TRUE(r->marks.empty());
    ASSERT_EQ(f.errors().size(), 1u);
    EXPECT_EQ(f.errors()[0], "error: R Runner.Fill: routine not started: the object is inactive");
}

TEST(Routines, EndedWaitsOnStoppedAndFinishedRoutines) {
    RuntimeFixture f;
    Runner* r = nullptr;
    f.load([&](host::Scene& s) { r = &s.create_root("R").add_component<Runner>(); });
    f.frames(1);
    const host::RoutineId slow = r->run(r->wait_then_mark(10.0, "slow"));
    r->run(r->wait_for(slow, "after slow"));
    f.frames(3);
    r->stop(slow);  // stopped outside the routine phase: the waiter goes on this frame
    f.frames(1);
    EXPECT_EQ(r->frame_of("after slow"), 4u);

    // Begun in frame 4, this ends in frame 5, so the waiter started in frame 6 passes straight
    // through.
    const host::RoutineId quick = r->run(r->wait_then_mark(0.0, "quick"));
    f.frames(2);
    r->run(r->wait_for(quick, "already ended"));  // no wake-up is lost
    EXPECT_EQ(r->frame_of("already ended"), f.frame());
    r->stop(quick);  // stale id: does nothing
    r->stop(host::RoutineId{});
}

TEST(Routines, StaleIdNeverStopsANewerRoutineInTheSameSlot) {
    RuntimeFixture f;
    Runner* r = nullptr;
    f.load([&](host::Scene& s) { r = &s.create_root("R").add_component<Runner>(); });
    const host::RoutineId old = r->run(r->wait_then_mark(0.0, "old"));
    f.frames(2);
    const host::RoutineId fresh = r->run(r->wait_then_mark(1.0, "fresh"));
    // Equal indexes prove the slot was reused, so an id must carry more than its index for
    // stop(old) to miss the new routine.
    EXPECT_EQ(old.index, fresh.index);
    r->stop(old);
    f.frames(70);
    EXPECT_NE(r->frame_of("fresh"), UINT64_MAX);
}

TEST(Routines, RoutineDeactivatingItsOwnObjectFinishesItsStepOnly) {
    RuntimeFixture f;
    Runner* r = nullptr;
    f.load([&](host::Scene& s) { r = &s.create_root("R").add_component<Runner>(); });
    r->run(r->deactivate_self_then_mark());
    r->run(r->wait_then_mark(0.5, "sibling"));
    f.frames(60);
    EXPECT_EQ(r->frame_of("after deactivate"), 0u);  // begun before frame 0
    EXPECT_EQ(r->frame_of("never"), UINT64_MAX);
    EXPECT_EQ(r->frame_of("sibling"), UINT64_MAX);
    EXPECT_EQ(f.runtime.scheduler().live_count(), 0u);
    // The blocks of both routines are back in the pool, including the one that was executing when
    // it deactivated its object.
    EXPECT_EQ(f.runtime.frame_pool().blocks_in_use(), 0u);
}

TEST(Routines, FailureEndsOnlyThatRoutineAndIsLogged) {
    RuntimeFixture f;
    Runner* r = nullptr;
    f.load([&](host::Scene& s) { r = &s.create_root("R").add_component<Runner>(); });
    r->run(r->fail_after(0.0), "LogoIE");
    r->run(r->wait_then_mark(0.1, "other"));
    f.frames(10);
    EXPECT_NE(r->frame_of("other"), UINT64_MAX);
    ASSERT_EQ(f.errors().size(), 1u);
    EXPECT_EQ(f.errors()[0], "error: R Runner.LogoIE: missing reference 'Logo': not set");
}

// The head's end in frame 0 sets off 100001 wake-ups in that frame. Resuming each from inside the
// previous one would nest as many calls and could exhaust the stack.
TEST(Routines, LongChainOfEndedWaitsRunsWithoutRecursion) {
    RuntimeFixture f;
    Runner* r = nullptr;
    f.load([&](host::Scene& s) { r = &s.create_root("R").add_component<Runner>(); });
    host::RoutineId prev = r->run(r->next_frame_then_mark("head"));
    for (int i = 0; i < 100000; ++i)
        prev = r->run(r->wait_for(prev, "link"));
    r->run(r->wait_for(prev, "tail"));
    f.frames(2);
    EXPECT_EQ(r->frame_of("tail"), 0u);
    EXPECT_EQ(f.runtime.scheduler().live_count(), 0u);
}

// "far" takes 1200 frames from frame 0 and "near" takes 600 from frame 600. Both fall due in frame
// 1200, where the wait begun first must resume first.
TEST(Routines, FarFutureWaitsAndWaitsBegunInTheSameFrameKeepTheirOrder) {
    RuntimeFixture f;
    Runner* r = nullptr;
    f.load([&](host::Scene& s) { r = &s.create_root("R").add_component<Runner>(); });
    f.frames(1);                             // now in frame 0
    r->run(r->wait_then_mark(20.0, "far"));  // beyond the timer ring
    f.frames(600);
    r->run(r->wait_then_mark(10.0, "near"));  // due in the same frame as "far"
    f.frames(700);
    ASSERT_EQ(r->frame_of("far"), 1200u);
    ASSERT_EQ(r->frame_of("near"), 1200u);
    // The frames are equal, so the order has to be read from positions in marks.
    auto index_of = [&](const std::string& w) {
        for (std::size_t i = 0; i < r->marks.size(); ++i)
            if (r->marks[i].first == w) return i;
        return r->marks.size();
    };
    EXPECT_LT(index_of("far"), index_of("near"));
}

}  // namespace
