// Waits that reach the same routine phase by different ways (a timer bucket,
// the overflow heap, a wake-up from a hook) resume in the order they began.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "support/runtime_fixture.hpp"

namespace {

using testing_support::RuntimeFixture;

class Sequencer : public host::Component {
public:
    std::vector<std::pair<std::string, std::uint64_t>> marks;
    std::function<void(Sequencer&)> on_update;

    host::RoutineId run(host::Routine r) { return start_routine(std::move(r), "r"); }
    void stop(host::RoutineId id) { stop_routine(id); }
    std::uint64_t frame() const { return runtime().clock().frame(); }

    host::Routine wait_then_mark(double s, std::string what) {
        co_await host::seconds(s);
        marks.emplace_back(std::move(what), frame());
    }
    host::Routine ended_then_mark(host::RoutineId other, std::string what) {
        co_await host::ended(other);
        marks.emplace_back(std::move(what), frame());
    }
    host::Routine idle() {
        for (;;)
            co_await host::next_frame();
    }

private:
    void update() override {
        if (on_update) on_update(*this);
    }
};

using Marks = std::vector<std::pair<std::string, std::uint64_t>>;

TEST(SchedulerOrder, WaitsMovedInFromTheOverflowHeapKeepTheirOrder) {
    RuntimeFixture f;
    Sequencer* s = nullptr;
    f.load([&](host::Scene& scene) { s = &scene.create_root("S").add_component<Sequencer>(); });
    f.frames(1);                               // now in frame 0
    s->run(s->wait_then_mark(20.0, "first"));  // due in frame 1200, beyond the ring
    f.frames(1);                               // now in frame 1 (1/60 s)
    // Due at 1/60 + 19.98 s, a little before "first" but in the same frame:
    // the heap hands it over first, yet its wait began later.
    s->run(s->wait_then_mark(19.98, "second"));
    f.frames(1300);
    EXPECT_EQ(s->marks, (Marks{{"first", 1200}, {"second", 1200}}));
}

TEST(SchedulerOrder, WakeUpsFromHooksMergeWithTimedWaitsByWhenTheyBegan) {
    // clang-format off
    struct Case { bool ended_wait_first; Marks expected; };
    const Case cases[] = {
        {.ended_wait_first = true,  .expected = {{"woken", 5}, {"timed", 5}}},
        {.ended_wait_first = false, .expected = {{"timed", 5}, {"woken", 5}}},
    };
    // clang-format on
    for (const Case& c : cases) {
        RuntimeFixture f;
        Sequencer* s = nullptr;
        f.load([&](host::Scene& scene) { s = &scene.create_root("S").add_component<Sequencer>(); });
        f.frames(1);  // now in frame 0
        const host::RoutineId target = s->run(s->idle());
        // A wait of 5 frames begun in frame 0 resumes in frame 5; the routine
        // it may come after is stopped by frame 5's update hook, before the
        // routine phase of that frame.
        if (c.ended_wait_first) s->run(s->ended_then_mark(target, "woken"));
        s->run(s->wait_then_mark(5.0 / 60.0, "timed"));
        if (!c.ended_wait_first) s->run(s->ended_then_mark(target, "woken"));
        s->on_update = [&](Sequencer& self) {
            if (self.frame() == 5) self.stop(target);
        };
        f.frames(8);
        EXPECT_EQ(s->marks, c.expected) << c.ended_wait_first;
    }
}

TEST(SchedulerOrder, ZeroWaitsBegunInHooksNeverResumeInTheirOwnFrame) {
    RuntimeFixture f;
    Sequencer* s = nullptr;
    f.load([&](host::Scene& scene) { s = &scene.create_root("S").add_component<Sequencer>(); });
    f.frames(1);  // now in frame 0
    // Due in frame 3, so frame 3's bucket is the one resumed in place; the
    // zero wait begun by frame 3's update hook lands in that same bucket.
    s->run(s->wait_then_mark(3.0 / 60.0, "timed"));
    s->on_update = [](Sequencer& self) {
        if (self.frame() == 3) self.run(self.wait_then_mark(0.0, "zero"));
    };
    f.frames(5);
    EXPECT_EQ(s->marks, (Marks{{"timed", 3}, {"zero", 4}}));
}

}  // namespace
