/*
 * Exercises the host's clock, services, materials, dispatch, tracking events, scene switching and
 * camera. Plain services and value types are tested on their own; the rest run in a scene built
 * through the fixture, which the test then steps with f.frames(). Probe lets a test run code
 * inside a component's update and supplies operations that count or throw, while Subscriber counts
 * tracking events. Failures are expected as log lines, not as exceptions reaching the test, so
 * f.errors() is part of many results.
 */
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <thread>

#include "host/builtin_components.hpp"
#include "support/runtime_fixture.hpp"

namespace {

using testing_support::RuntimeFixture;

// Work done in on_update runs as the component's own update, so errors raised there are logged
// against its object.
class Probe : public host::Component {
public:
    int operations = 0;
    std::function<void()> on_update;
    void Op() { ++operations; }
    void Fail() { throw host::MissingReference("missing reference 'Target': not set"); }
    // Button bindings refer to operations by these strings; a name not listed here, such as
    // "Missing", is logged as an error when clicked.
    static void describe(host::Fields<Probe>& f) {
        f.operation("Op", &Probe::Op).operation("Fail", &Probe::Fail);
    }
    // Waits one scaled second per turn and has no exit, so it lives until its object is
    // deactivated or its scene is replaced.
    host::Routine every_frame_forever() {
        for (;;)
            co_await host::seconds(1.0);
    }
    void spawn() { start_routine(every_frame_forever(), "spawned"); }
    // The name labels the log line if the operation throws. The exception does not come back
    // through this call, so the caller carries on.
    template <class C, class R>
    void call(C& target, R (C::*op)(), std::string_view name) {
        invoke(target, op, name);
    }

private:
    void update() override {
        if (on_update) on_update();
    }
};

// Tests hand the fixture the address of types, so they declare the Registry first and it outlives
// the fixture.
struct Registry {
    host::TypeRegistry types;
    Registry() {
        host::register_host_components(types);
        types.add<Probe>("Probe");
    }
};

TEST(Clock, FixedFramesHaveExactTimesAndFrameZeroHasNoDelta) {
    host::Clock c(1.0 / 60.0);
    c.advance();
    EXPECT_EQ(c.frame(), 0u);
    EXPECT_EQ(c.delta(), 0.0f);
    // The first advance enters frame 0, so 150 more reach frame 150, at 150/60 = 2.5 s.
    for (int i = 0; i < 150; ++i)
        c.advance();
    EXPECT_DOUBLE_EQ(c.unscaled_time(), 150.0 / 60.0);
    EXPECT_EQ(c.delta(), static_cast<float>(1.0 / 60.0));
    EXPECT_FALSE(c.set_time_scale(-1.0f));
    EXPECT_FALSE(c.set_time_scale(std::numeric_limits<float>::quiet_NaN()));
    EXPECT_TRUE(c.set_time_scale(0.0f));
    // A zero scale stops delta but not unscaled time, which still moves on by one step.
    c.advance();
    EXPECT_EQ(c.delta(), 0.0f);
    EXPECT_DOUBLE_EQ(c.unscaled_time(), 151.0 / 60.0);
}

TEST(Services, RandomRangeIsSeededAndExclusive) {
    host::Random a(7), b(7);
    bool saw_low = false, saw_high = false;
    for (int i = 0; i < 1000; ++i) {
        const int v = a.range(0, 3);
        EXPECT_EQ(v, b.range(0, 3));
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 3);
        saw_low |= v == 0;
        saw_high |= v == 2;
    }
    EXPECT_TRUE(saw_low && saw_high);
    // An empty or reversed range returns its lower argument, the first one.
    EXPECT_EQ(a.range(5, 5), 5);
    EXPECT_EQ(a.range(5, 1), 5);
    // The width of this range, 2^32 - 1, does not fit in an int, so computing it as a signed
    // difference would overflow.
    const int wide = a.range(INT32_MIN, INT32_MAX);
    EXPECT_LT(wide, INT32_MAX);
}

TEST(Services, OpenUrlRefusesUnsafeAddressesAndKeepsOthersByteForByte) {
    struct Case {
        std::string url;
        bool accepted;
    };
    // Shell characters after the scheme are accepted and must arrive unchanged. An empty address,
    // a leading dash, and control characters such as newline or 0x7f are refused.
    const Case cases[] = {
        {"https://example.com/terms?a=1&b=$(rm -rf ~)", true},
        {"mailto:", true},
        {"", false},
        {"-n https://x", false},
        {std::string("https://x\ny"), false},
        {std::string("https://x\x7f"), false},
    };
    for (const Case& c : cases) {
        host::Log log;
        log.capture(10);
        host::UrlOpener opener;
        std::vector<std::string> handed;
        opener.set_handler([&](const std::string& u) { handed.push_back(u); });
        EXPECT_EQ(opener.open(c.url, log), c.accepted) << c.url;
        // A refused address must not reach the handler at all, and it writes exactly one error.
        EXPECT_EQ(handed.size(), c.accepted ? 1u : 0u);
        if (c.accepted) {
            EXPECT_EQ(handed[0], c.url);
        }
        EXPECT_EQ(log.errors_written(), c.accepted ? 0u : 1u);
    }
}

TEST(Ui, FillAmountIsClampedAndNeverNaN) {
    struct Case {
        float in, out;
    };
    // NaN needs its own case because its comparisons are all false, so an ordinary clamp would let
    // it through.
    for (const Case c : {Case{0.5f, 0.5f}, Case{1.5f, 1.0f}, Case{-2.0f, 0.0f},
                         Case{std::numeric_limits<float>::infinity(), 1.0f},
                         Case{std::numeric_limits<float>::quiet_NaN(), 0.0f}}) {
        host::Image image;
        image.set_fill_amount(c.in);
        EXPECT_EQ(image.fill_amount(), c.out) << c.in;
    }
}

TEST(Utf16, LengthAndPrefixCountCodeUnits) {
    const std::string text = "Привет 👋!";  // the emoji is two UTF-16 units
    // Six letters, a space, two units for the emoji and "!" make 10. A prefix of 8 would cut the
    // emoji in half, so it stops at 7 units.
    EXPECT_EQ(host::utf16_length(text), 10u);
    EXPECT_EQ(host::utf16_prefix(text, 3), "При");
    EXPECT_EQ(host::utf16_prefix(text, 8), "Привет ");  // no half of a pair
    EXPECT_EQ(host::utf16_prefix(text, 9), "Привет 👋");
    EXPECT_EQ(host::utf16_prefix(text, 100), text);
    EXPECT_EQ(host::utf16_length("\xff\xfe"), 2u);  // malformed bytes count one each
}

TEST(Materials, OwnCopiesAreMadeOnceAndSharedOnesAreShared) {
    RuntimeFixture f;
    auto shared = std::make_shared<host::Material>("Blue", "unlit/color");
    host::MeshRenderer* a = nullptr;
    host::MeshRenderer* b = nullptr;
    f.load([&](host::Scene& s) {
        a = &s.create_root("A").add_component<host::MeshRenderer>();
        b = &s.create_root("B").add_component<host::MeshRenderer>();
        // The same material sits in both slots, yet materials() must give each slot a separate
        // copy.
        a->sharedMaterials = {shared, shared};
        b->sharedMaterials = {shared};
    });
    const auto& own = a->materials();
    ASSERT_EQ(own.size(), 2u);
    EXPECT_NE(own[0], shared);
    EXPECT_NE(own[0], own[1]);
    EXPECT_EQ(a->materials()[0], own[0]);  // reused, not copied again
    own[0]->set_float("_DissolveAmount", 0.5f);
    EXPECT_FALSE(shared->has_float("_DissolveAmount"));
    // b has not asked for its own copies, so this write goes through to the shared material.
    b->shared_material()->set_color(host::Color{255, 0, 0, 1});
    EXPECT_EQ(shared->color().r, 255.0f);  // colours are not clamped
}

TEST(Dispatch, OperationFailureAbandonsOnlyTheInnermostCall) {
    Registry reg;
    RuntimeFixture f(60, &reg.types);
    Probe* caller = nullptr;
    Probe* callee = nullptr;
    f.load([&](host::Scene& s) {
        caller = &s.create_root("Caller").add_component<Probe>();
        callee = &s.create_root("Callee").add_component<Probe>();
    });
    // Fail throws inside callee, so the log names Callee, while this update goes on and reaches
    // Op.
    caller->on_update = [&] {
        caller->call(*callee, &Probe::Fail, "Fail");
        caller->call(*callee, &Probe::Op, "Op");  // goes on after the failed call
    };
    f.frames(1);
    EXPECT_EQ(callee->operations, 1);
    EXPECT_EQ(f.errors(), (std::vector<std::string>{
                              "error: Callee Probe.Fail: missing reference 'Target': not set"}));
}

TEST(Dispatch, ButtonRunsEveryBindingEvenWhenOneFails) {
    Registry reg;
    RuntimeFixture f(60, &reg.types);
    Probe* target = nullptr;
    host::Button* button = nullptr;
    f.load([&](host::Scene& s) {
        target = &s.create_root("T").add_component<Probe>();
        button = &s.create_root("B").add_component<host::Button>();
        // The first binding throws, the second counts, and the third names no operation: two
        // errors and one count. The click still returns true.
        button->onClick = {{target, "Fail"}, {target, "Op"}, {target, "Missing"}};
    });
    EXPECT_TRUE(button->click());
    EXPECT_EQ(target->operations, 1);
    EXPECT_EQ(f.errors().size(), 2u);
    button->object().set_active(false);
    EXPECT_FALSE(button->click());
}

TEST(Dispatch, EventsFromOtherThreadsArriveInOrderOnTheMainThread) {
    RuntimeFixture f;
    f.load([](host::Scene& s) { s.create_root("R"); });
    std::vector<int> seen;
    const auto main_thread = std::this_thread::get_id();
    std::thread producer([&] {
        for (int i = 0; i < 100; ++i)
            f.runtime.post([&, i] {
                EXPECT_EQ(std::this_thread::get_id(), main_thread);
                seen.push_back(i);
            });
    });
    // Joining first means all 100 posts are queued before the single frame that delivers them.
    producer.join();
    f.frames(1);
    ASSERT_EQ(seen.size(), 100u);
    for (std::size_t i = 0; i < seen.size(); ++i)
        EXPECT_EQ(seen[i], static_cast<int>(i));
}

class Subscriber : public host::Component {
public:
    host::Ref<host::ImageTarget> source;
    int found = 0, lost = 0;

private:
    // Needs an ImageTarget on the same object, so the scenes here add that before the Subscriber.
    void on_create() override {
        source = &object().require_component<host::ImageTarget>();
        found_ = source->found.subscribe(*this, "Found", [this] { ++found; });
        lost_ = source->lost.subscribe(*this, "Lost", [this] { ++lost; });
    }
    host::Connection found_, lost_;
};

TEST(Ar, FirstStatusOfATargetOutOfViewIsLostOnceAndPausingLosesTargets) {
    RuntimeFixture f;
    Subscriber* sub = nullptr;
    host::TrackingBehaviour* tracking = nullptr;
    f.load([&](host::Scene& s) {
        tracking = &s.create_root("ARCamera").add_component<host::TrackingBehaviour>();
        tracking->set_enabled(false);
        auto& target = s.create_root("Target_A");
        target.add_component<host::ImageTarget>().targetName = "Target_A";
        sub = &target.add_component<Subscriber>();
    });
    f.frames(3);
    EXPECT_EQ(sub->lost, 0);  // no status while tracking is off
    f.runtime.ar().set_in_view("Target_A", true);
    f.frames(1);
    EXPECT_EQ(sub->found, 0);  // not found while paused
    // Out of view again before tracking starts, so the first status is "lost". Over the three
    // frames below it must be reported once.
    f.runtime.ar().set_in_view("Target_A", false);
    tracking->set_enabled(true);
    f.frames(3);
    EXPECT_EQ(sub->lost, 1);
    f.runtime.ar().set_in_view("Target_A", true);
    f.frames(2);
    EXPECT_EQ(sub->found, 1);
    // The target stays in view, but pausing counts as losing it: lost goes from 1 to 2.
    tracking->set_enabled(false);
    f.frames(1);
    EXPECT_EQ(sub->lost, 2);
    tracking->set_enabled(true);
    f.frames(1);
    EXPECT_EQ(sub->found, 2);  // still in view when tracking resumes
}

TEST(Scenes, LastRequestOfAFrameWinsAndUnknownIndexIsRefused) {
    RuntimeFixture f;
    // The builder copies the name, since n is gone when the scene is built later.
    const auto named = [](std::string n) { return [n](host::Scene& s) { s.create_root(n); }; };
    f.load(named("zero"), {named("one"), named("two")});
    f.runtime.scenes().load(1);
    f.runtime.scenes().load(2);
    // The refused request leaves the pending one for scene 2 in place.
    EXPECT_FALSE(f.runtime.scenes().load(7));
    EXPECT_EQ(f.errors(),
              (std::vector<std::string>{"error: scene 7 is not in the build (3 scenes)"}));
    EXPECT_EQ(f.runtime.scenes().active_index(), 0);  // not before the end of the frame
    f.frames(1);
    EXPECT_EQ(f.runtime.scenes().active_index(), 2);
    EXPECT_NE(f.scene().find("two"), nullptr);
}

TEST(Scenes, AnUnknownIndexIsLoggedAgainstWhoAskedForIt) {
    Registry reg;
    RuntimeFixture f(60, &reg.types);
    f.load([](host::Scene& s) {
        auto& p = s.create_root("Loader").add_component<Probe>();
        // Asked for from within update, the same error gains the prefix "Loader Probe.update".
        p.on_update = [&s] { s.runtime().scenes().load(7); };
    });
    f.frames(1);
    EXPECT_EQ(f.errors(),
              (std::vector<std::string>{
                  "error: Loader Probe.update: scene 7 is not in the build (1 scene)"}));
}

TEST(Scenes, SwitchingEveryFrameKeepsHandlesRoutinesAndPoolFlat) {
    Registry reg;
    RuntimeFixture f(60, &reg.types);
    auto build = [](host::Scene& s) {
        auto& camera = s.create_root("ARCamera");
        camera.add_component<host::TrackingBehaviour>();
        auto& target = s.create_root("Target");
        target.add_component<host::ImageTarget>().targetName = "T";
        target.add_component<Subscriber>();
        auto& p = target.add_component<Probe>();
        // Each load calls build again, so p and s belong to the scene that owns this callback. The
        // routine spawned here must go when that scene is replaced at the end of the frame.
        p.on_update = [&p, &s] {
            p.spawn();
            s.runtime().scenes().load(0);  // as if a key held every frame
        };
    };
    f.load(build);
    // A few switches let the handle count and pool size settle before they become the baseline.
    f.frames(5);
    const auto handles = f.runtime.handles().live_count();
    const auto pool_bytes = f.runtime.frame_pool().chunk_bytes();
    f.frames(2000);
    EXPECT_EQ(f.runtime.handles().live_count(), handles);
    EXPECT_EQ(f.runtime.frame_pool().chunk_bytes(), pool_bytes);
    EXPECT_LE(f.runtime.scheduler().live_count(), 1u);
    EXPECT_EQ(f.runtime.ar().target_count(), 1u);
}

TEST(Routines, TimeScaleZeroWithARoutinePerFrameGrowsOnlyByFrames) {
    Registry reg;
    RuntimeFixture f(60, &reg.types);
    Probe* p = nullptr;
    f.load([&](host::Scene& s) { p = &s.create_root("P").add_component<Probe>(); });
    p->on_update = [&] { p->spawn(); };
    f.runtime.clock().set_time_scale(0.0f);
    f.frames(5000);
    // With time frozen no one-second wait ends, so 5000 frames leave 5000 routines, each holding
    // one block.
    EXPECT_EQ(f.runtime.scheduler().live_count(), 5000u);
    EXPECT_EQ(f.runtime.frame_pool().blocks_in_use(), 5000u);
    p->on_update = nullptr;
    f.runtime.clock().set_time_scale(1.0f);
    f.frames(61);  // every routine's 1 s wait ends; each waits again
    EXPECT_EQ(f.runtime.scheduler().live_count(), 5000u);
    // Deactivation ends them at once; no frame is stepped before the counts are checked.
    p->object().set_active(false);
    EXPECT_EQ(f.runtime.scheduler().live_count(), 0u);
    EXPECT_EQ(f.runtime.frame_pool().blocks_in_use(), 0u);
}

TEST(Camera, ProjectionAndViewFollowSettingsUntilOverridden) {
    RuntimeFixture f;
    host::Camera* cam = nullptr;
    f.load([&](host::Scene& s) { cam = &s.create_root("Cam").add_component<host::Camera>(); });
    cam->transform().local_position = {0, 0, -10};
    // Forward is +z: a point ahead of the camera lands at negative view z.
    const glm::vec4 ahead = cam->world_to_camera_matrix() * glm::vec4(0, 0, 0, 1);
    // The origin is 10 units ahead of a camera at z = -10, and the view matrix turns that into
    // -10.
    EXPECT_FLOAT_EQ(ahead.z, -10.0f);
    const host::Mat4 p = cam->projection_matrix();
    // Scaling on the right negates the first column, so element [0][0] changes sign.
    host::Mat4 mirrored = p * glm::scale(host::Mat4(1.0f), host::Vec3{-1, 1, 1});
    cam->set_projection_matrix(mirrored);
    EXPECT_FLOAT_EQ(cam->projection_matrix()[0][0], -p[0][0]);
    cam->reset_projection_matrix();
    EXPECT_FLOAT_EQ(cam->projection_matrix()[0][0], p[0][0]);
}

}  // namespace
