// A stopped routine's frame goes back to the pool and the next routine of
// the same size takes it, at the same address. Whatever the stopped routine
// was waiting on must then resume nothing: not the newcomer, not early.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "support/runtime_fixture.hpp"

namespace {

using testing_support::RuntimeFixture;

using Marks = std::vector<std::pair<std::string, std::uint64_t>>;

class Waits : public host::Component {
public:
    Marks marks;
    std::function<void(Waits&)> on_update;

    host::RoutineId run(host::Routine r) { return start_routine(std::move(r), "r"); }
    void stop(host::RoutineId id) { stop_routine(id); }
    std::uint64_t frame() const { return runtime().clock().frame(); }
    void mark(std::string what) { marks.emplace_back(std::move(what), frame()); }

    // Every routine here has the same frame size, so a stopped one's frame
    // is the next one handed out.
    host::Routine wait(double frames, std::string what, std::function<void(Waits&)> then = {}) {
        co_await host::seconds(frames / 60.0);
        mark(what);
        if (then) then(*this);
    }

private:
    void update() override {
        if (on_update) on_update(*this);
    }
};

Waits& waits_in(RuntimeFixture& f) {
    Waits* w = nullptr;
    f.load([&](host::Scene& s) { w = &s.create_root("W").add_component<Waits>(); });
    f.frames(1);  // now in frame 0
    return *w;
}

TEST(StoppedWaits, AFrameReusedAfterAStopIsNotResumedByTheOldWait) {
    // clang-format off
    struct Case { const char* name; double old_wait; };
    const Case cases[] = {
        {.name = "timer in the ring",        .old_wait = 5},
        {.name = "timer beyond the ring",    .old_wait = 600},
        {.name = "timer due the frame after", .old_wait = 1},
    };
    // clang-format on
    for (const Case& c : cases) {
        RuntimeFixture f;
        Waits& w = waits_in(f);
        const host::RoutineId old = w.run(w.wait(c.old_wait, "old"));
        w.stop(old);
        w.run(w.wait(c.old_wait + 10, "new"));  // in the old one's frame
        f.frames(700);
        EXPECT_EQ(w.marks, (Marks{{"new", static_cast<std::uint64_t>(c.old_wait) + 10}})) << c.name;
    }
}

TEST(StoppedWaits, StopsWithinTheFrameThatResumesThemStayInert) {
    // Frame 3 resumes its waits from their bucket in place. "first" stops
    // two routines whose entries wait further along: one due now, and one
    // not due until frame 4, whose entry the walk has already moved down
    // (past "a", resumed before it). Both frames go to new routines at once.
    RuntimeFixture f;
    Waits& w = waits_in(f);
    host::RoutineId due_now, moved;
    w.run(w.wait(3, "a"));
    moved = w.run(w.wait(3.3, "moved"));
    w.run(w.wait(3, "first", [&](Waits& self) {
        self.stop(moved);
        self.stop(due_now);
        self.run(self.wait(10, "new one"));
        self.run(self.wait(10, "new two"));
    }));
    due_now = w.run(w.wait(3, "due now"));
    w.run(w.wait(3, "last"));
    f.frames(20);
    EXPECT_EQ(w.marks,
              (Marks{{"a", 3}, {"first", 3}, {"last", 3}, {"new one", 13}, {"new two", 13}}));
}

TEST(StoppedWaits, AZeroWaitBegunBehindAClearedEntryWaitsForTheNextFrame) {
    // The zero wait lands in the bucket being walked, after the entry of
    // the routine just stopped: it is not walked in this phase.
    RuntimeFixture f;
    Waits& w = waits_in(f);
    host::RoutineId after;
    w.run(w.wait(3, "first", [&](Waits& self) {
        self.stop(after);
        self.run(self.wait(0, "zero"));
    }));
    after = w.run(w.wait(3, "after"));
    f.frames(10);
    EXPECT_EQ(w.marks, (Marks{{"first", 3}, {"zero", 4}}));
}

}  // namespace
