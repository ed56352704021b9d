// Hooks and routines that reshape the scene, or the scheduler's own tables,
// at awkward moments.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>

#include "support/runtime_fixture.hpp"

namespace {

using testing_support::RuntimeFixture;

// Tallies that the Hooked components of a test share by reference. Declare it before the fixture,
// because tearing down the runtime still runs hooks that write to it.
struct Counts {
    int enabled = 0, disabled = 0, destroyed = 0, resumed = 0;
};

// Counts its own hooks and then runs whatever action the test has planted. run() and stop() let a
// test body start and stop routines as if the component did it.
class Hooked : public host::Component {
public:
    explicit Hooked(Counts& c) : counts(c) {}
    Counts& counts;
    std::function<void(Hooked&)> when_disabled, when_destroyed;
    host::RoutineId run(host::Routine r) { return start_routine(std::move(r), "r"); }
    void stop(host::RoutineId id) { stop_routine(id); }
    // The count goes up only once the wait is over; a routine stopped earlier never gets there.
    host::Routine wait(double s) {
        co_await host::seconds(s);
        ++counts.resumed;
    }
    host::Routine spin() {
        for (;;)
            co_await host::next_frame();
    }
    // Stops `other` from a local's destructor: runs when this frame is freed.
    host::Routine stops_on_unwind(host::RoutineId other) {
        // `u` lives in the coroutine's frame, so its destructor runs when the body ends or when
        // the frame is destroyed at the wait. It exists only once the body has begun to run;
        // stopping the routine before that would stop nothing else.
        struct Unwind {
            Hooked* self;
            host::RoutineId other;
            ~Unwind() { self->stop(other); }
        } u{this, other};
        co_await host::seconds(3.0);
    }

private:
    void on_enable() override { ++counts.enabled; }
    void on_disable() override {
        ++counts.disabled;
        if (when_disabled) when_disabled(*this);
    }
    void on_destroy() override {
        ++counts.destroyed;
        if (when_destroyed) when_destroyed(*this);
    }
};

TEST(Reentrancy, DestroyHooksMayAddChildrenAndComponentsWhichGoWithThem) {
    Counts counts;
    RuntimeFixture f;
    f.load([&](host::Scene& s) {
        auto& root = s.create_root("Root");
        for (const char* name : {"A", "B", "C"}) {
            auto& h = root.create_child(name).add_component<Hooked>(counts);
            // Each of the three hooks adds two more Hooked, one on a new sibling and one on the
            // dying object itself. If any of these six went live or had its destroy hook run, the
            // totals below would exceed 3.
            h.when_destroyed = [&counts](Hooked& self) {
                auto& debris = self.object().parent()->create_child("Debris");
                debris.add_component<Hooked>(counts);
                self.object().add_component<Hooked>(counts);
            };
        }
    });
    f.frames(1);
    f.at("Root").destroy();
    f.frames(2);
    EXPECT_EQ(counts.enabled, 3);  // nothing made during the teardown went live
    EXPECT_EQ(counts.destroyed, 3);
    EXPECT_EQ(f.scene().find("Root"), nullptr);
}

// Runs an authored action from its every-frame hook, once.
class OnceInUpdate : public host::Component {
public:
    std::function<void(OnceInUpdate&)> action;

private:
    void update() override {
        // The member is emptied before the call, so later updates find nothing to run, and the
        // callable stays alive in `a` while it runs.
        if (auto a = std::exchange(action, nullptr)) a(*this);
    }
};

TEST(Reentrancy, ChildrenMadeUnderADestroyedObjectAreBornDestroyed) {
    struct Case {
        const char* name;
        bool from_destroy_hook;  // else from the every-frame hook, after destroying itself
    };
    for (const Case c : {Case{"update", false}, Case{"on_destroy", true}}) {
        Counts counts;
        RuntimeFixture f;
        host::ObjectRef child_ref;
        bool child_destroyed = false;
        // destroyed() is read before the child's own destroy() call, so a true value can only come
        // from the parent's state. The call after it covers destroying an object that is already
        // destroyed.
        auto make_child = [&](host::Object& parent) {
            host::Object& child = parent.create_child("Late");
            child.add_component<Hooked>(counts);
            child_ref.reset(&child);
            child_destroyed = child.destroyed();
            child.destroy();
        };
        f.load([&](host::Scene& s) {
            auto& o = s.create_root("O");
            if (c.from_destroy_hook) {
                o.add_component<Hooked>(counts).when_destroyed = [&](Hooked& self) {
                    make_child(self.object());
                };
            }
            // O destroys itself from its update in both cases; they differ only in whether the
            // child is made right after that or later, in O's destroy hook.
            o.add_component<OnceInUpdate>().action = [&](OnceInUpdate& self) {
                self.object().destroy();
                if (!c.from_destroy_hook) make_child(self.object());
            };
        });
        f.frames(3);
        EXPECT_TRUE(child_destroyed) << c.name;
        EXPECT_FALSE(child_ref) << c.name;
        EXPECT_EQ(counts.enabled, c.from_destroy_hook ? 1 : 0) << c.name;  // only O's own Hooked
        EXPECT_EQ(f.scene().find("O"), nullptr) << c.name;
    }
}

TEST(Reentrancy, BeginInsideAFrameIsRefused) {
    RuntimeFixture f;
    // Starts true, so the test also fails if the action never runs.
    bool accepted = true;
    f.load([&](host::Scene& s) {
        s.create_root("O").add_component<OnceInUpdate>().action = [&](OnceInUpdate& self) {
            accepted = host::Runtime::of(self).begin(0);
        };
    });
    f.frames(2);
    EXPECT_FALSE(accepted);
    // The refused call left the running scene in place.
    EXPECT_NE(f.scene().find("O"), nullptr);
    EXPECT_EQ(f.runtime_log().count("error: begin() called during a frame"), 1u);
}

// While the first scene unloads, A and B each create a root holding a Hooked and an ImageTarget.
// The enabled count stays at A and B's own 2, and no target remains with the AR side.
TEST(Reentrancy, TeardownHooksCreatingRootsNeverMakeThemLive) {
    Counts counts;
    RuntimeFixture f;
    const auto spawning = [&](host::Scene& s) {
        for (const char* name : {"A", "B"}) {
            auto& h = s.create_root(name).add_component<Hooked>(counts);
            h.when_disabled = [&counts](Hooked& self) {
                auto& ghost = self.object().scene().create_root("Ghost");
                ghost.add_component<Hooked>(counts);
                ghost.add_component<host::ImageTarget>().targetName = "T";
            };
        }
    };
    f.load(spawning, {[](host::Scene& s) { s.create_root("Next"); }});
    f.frames(1);
    f.runtime.scenes().load(1);
    f.frames(3);
    EXPECT_EQ(counts.enabled, 2);
    EXPECT_EQ(counts.disabled, 2);
    EXPECT_EQ(f.runtime.ar().target_count(), 0u);
    EXPECT_NE(f.scene().find("Next"), nullptr);
}

TEST(Reentrancy, SceneRequestsMadeByTheOutgoingSceneAreDropped) {
    Counts counts;
    RuntimeFixture f;
    f.load(
        [&](host::Scene& s) {
            auto& h = s.create_root("A").add_component<Hooked>(counts);
            // Asks for scene 0 again while scene 0 is being unloaded in favour of scene 1. If the
            // request were kept, the extra frames would give it time to act, and the switch count
            // would pass 2.
            h.when_disabled = [](Hooked& self) { self.runtime().scenes().load(0); };
        },
        {[](host::Scene& s) { s.create_root("Next"); }});
    f.frames(1);
    f.runtime.scenes().load(1);
    f.frames(3);
    EXPECT_EQ(f.runtime.scenes().active_index(), 1);
    EXPECT_EQ(f.runtime.scenes().switches(), 2u);  // the first load and this one
}

TEST(Reentrancy, DeepHierarchiesActivateAndDestroyCompletely) {
    Counts counts;
    RuntimeFixture f;
    f.load([&](host::Scene& s) {
        // Both roots are named "Root", so the test picks the deep one by index. Only Shallow is
        // enabled at load; activating root 0 has to reach the component 200 levels down, and
        // destroying it must leave Shallow alone.
        host::Object* o = &s.create_root("Root", false);
        for (int i = 0; i < 200; ++i)
            o = &o->create_child("c");
        o->add_component<Hooked>(counts);
        s.create_root("Root").create_child("Shallow").add_component<Hooked>(counts);
    });
    EXPECT_EQ(counts.enabled, 1);
    f.scene().root(0).set_active(true);
    EXPECT_EQ(counts.enabled, 2);
    EXPECT_TRUE(f.errors().empty());
    f.scene().root(0).destroy();
    f.frames(1);
    EXPECT_EQ(counts.destroyed, 1);
}

TEST(Reentrancy, StoppingFromAFrameDestructorDuringStopAll) {
    Counts counts;
    RuntimeFixture f;
    Hooked* h = nullptr;
    f.load([&](host::Scene& s) { h = &s.create_root("O").add_component<Hooked>(counts); });
    // Each stopper targets the routine started just before it. Depending on the order in which the
    // frames are freed, that id is either already gone or still live when the nested stop arrives,
    // and neither may upset the stop-all in progress.
    const host::RoutineId spin = h->run(h->spin());
    h->run(h->stops_on_unwind(spin));
    const host::RoutineId later = h->run(h->spin());
    h->run(h->stops_on_unwind(later));
    // Both stoppers must be at their wait by now, or there would be no local whose destructor
    // could call stop.
    f.frames(2);
    f.at("O").set_active(false);
    EXPECT_EQ(f.runtime.scheduler().live_count(), 0u);
    // Each coroutine frame has gone back to the pool, including those stopped from inside
    // another's destructor.
    EXPECT_EQ(f.runtime.frame_pool().blocks_in_use(), 0u);
}

TEST(Scheduler, StoppedFarFutureWaitsDoNotPileUp) {
    Counts counts;
    RuntimeFixture f;
    Hooked* h = nullptr;
    f.load([&](host::Scene& s) { h = &s.create_root("O").add_component<Hooked>(counts); });
    for (int frame = 0; frame < 2000; ++frame) {
        for (int i = 0; i < 10; ++i)
            h->stop(h->run(h->wait(1e9)));
        f.frames(1);
    }
    EXPECT_EQ(f.runtime.scheduler().waiting_on_time(), 0u);
    // 20000 waits are started and stopped, each due 1e9 seconds ahead. Entries of stopped waits
    // may linger for a while, but if they stayed until due, all 20000 would still be here.
    EXPECT_LT(f.runtime.scheduler().timer_entries(), 200u);
}

TEST(Scheduler, EdgeWaitsResumeWhenTheyShould) {
    struct Case {
        double fps;
        double seconds;
        bool resumes;
    };
    // Waits of minus infinity or a huge negative length are over at once, while plus infinity and
    // NaN never come due.
    const double inf = std::numeric_limits<double>::infinity();
    // A computed wait whose due time sits on the ring's horizon once rounded.
    for (const Case c :
         {Case{50, 10.290010290010288, true}, Case{200, 2500.0 / 3.0, true}, Case{60, -inf, true},
          Case{60, -1e300, true}, Case{60, inf, false}, Case{60, std::nan(""), false}}) {
        Counts counts;
        RuntimeFixture f(c.fps);
        Hooked* h = nullptr;
        f.load([&](host::Scene& s) { h = &s.create_root("O").add_component<Hooked>(counts); });
        f.frames(5);
        h->run(h->wait(c.seconds));
        // Converting an infinite, NaN or out-of-range double to int is undefined, hence the checks
        // before the cast. For 50 fps and 10.29 s this gives 514 + 3 = 517 frames, enough to pass
        // the due time.
        const int frames =
            std::isfinite(c.seconds) && c.seconds > 0 ? static_cast<int>(c.seconds * c.fps) + 3 : 3;
        f.frames(frames);
        EXPECT_EQ(counts.resumed, c.resumes ? 1 : 0) << c.seconds << " s at " << c.fps << " fps";
    }
}

TEST(Scheduler, AbsurdTimeScalesStillResumeWaits) {
    // At 1e20 the scaled clock passes any bucket index an integer can hold.
    for (const float scale : {1e20f, 3e38f}) {
        Counts counts;
        RuntimeFixture f;
        Hooked* h = nullptr;
        f.load([&](host::Scene& s) { h = &s.create_root("O").add_component<Hooked>(counts); });
        f.frames(2);
        // 3e38 lies just below the largest finite float, about 3.4e38, so the scale itself is
        // still a finite value.
        ASSERT_TRUE(f.runtime.clock().set_time_scale(scale));
        f.frames(3);
        // On so large a clock, adding 1.0 can vanish in rounding and leave the due time equal to
        // now; the wait must still end within the next frame.
        h->run(h->wait(1.0));
        f.frames(1);
        EXPECT_EQ(counts.resumed, 1) << scale;
        h->run(h->wait(1e30));
        f.frames(2);
        // Two frames at 1e20 advance the clock far less than 1e30, so the second wait stays
        // pending and the count remains 1. At 3e38 they pass it, which makes 2.
        EXPECT_EQ(counts.resumed, scale > 1e30f ? 2 : 1) << scale;
    }
}

}  // namespace
