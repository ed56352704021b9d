#include <gtest/gtest.h>

#include "spatial/drag_machine.hpp"
#include "spatial/spatial_fixture.hpp"
#include "support/case_name.hpp"

namespace {

using host::Vec2;
using host::Vec3;
using spatial::TouchController;
using testing_support::SpatialFixture;

struct MachineSetup {
    float part = 100.0f;   // world height of the moving part
    float min = 0.0f;      // world height of CubeMin
    float max = 2000.0f;   // world height of CubeMax
    bool surface = true;   // a DragSurface on the machine's object
    bool set_part = true;  // the references
    bool set_max = true;
    bool set_min = true;
    bool authored_y_min = false;
};

// The machine as content: the part and gauges under a machine root, the
// controller on a drag surface of its own.
class Machine : public ::testing::Test {
protected:
    void build(const MachineSetup& s) {
        f.load([&](host::Scene& scene) {
            auto& machine = scene.create_root("Maschine");
            const auto place = [&](const char* name, float height) -> host::Object& {
                host::Object& o = machine.create_child(name);
                o.transform().local_position = Vec3{0.0f, height, 0.0f};
                return o;
            };
            part = &place("Part", s.part);
            max = &place("CubeMax", s.max);
            min = &place("CubeMin", s.min);
            auto& surface_object = scene.create_root("Surface");
            if (s.surface) surface = &surface_object.add_component<host::DragSurface>();
            controller = &surface_object.add_component<TouchController>();
            controller->Maschine = &machine;
            if (s.set_part) controller->MUpDown = part;
            if (s.set_max) controller->CubeMax = max;
            if (s.set_min) controller->CubeMin = min;
            controller->yMin = s.authored_y_min;
            f.named(*controller);
        });
    }
    // One drag event in the event phase of the next frame, then that frame.
    void drag(Vec2 delta) {
        f.next_frame_event([this, delta] { f.runtime.input().drag(*surface, delta); });
        f.frames(1);
    }
    // A drag held for `frames` frames, one event in each, as the UI layer
    // delivers them while the finger moves.
    void long_drag(Vec2 per_frame, int frames) {
        f.next_frame_event([this] { f.runtime.input().begin_drag(*surface, Vec2{0.0f}); });
        for (int i = 0; i < frames; ++i)
            drag(per_frame);
    }
    static float height(const host::Object* o) { return o->transform().position().y; }

    SpatialFixture f;
    host::Object* part = nullptr;
    host::Object* max = nullptr;
    host::Object* min = nullptr;
    host::DragSurface* surface = nullptr;
    TouchController* controller = nullptr;
};

struct DragCase {
    const char* name;
    MachineSetup setup;
    Vec2 delta;
    float moved;  // the part's world move; the gauges follow as defined
    int lines;    // "1" lines written
};

class OneDrag : public Machine, public ::testing::WithParamInterface<DragCase> {};

// Frame 0 sets the flags from the gauges; the drag comes in frame 1 (1/60 s:
// a step of 20 units).
TEST_P(OneDrag, MovesOneStepOrNothing) {
    const DragCase& c = GetParam();
    build(c.setup);
    f.frames(1);
    drag(c.delta);
    EXPECT_FLOAT_EQ(height(part), c.setup.part + c.moved);
    EXPECT_FLOAT_EQ(height(max), c.setup.max - c.moved);
    EXPECT_FLOAT_EQ(height(min), c.setup.min + c.moved);
    EXPECT_EQ(f.log_count("1"), static_cast<std::size_t>(c.lines));
    EXPECT_TRUE(f.errors().empty());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, OneDrag,
    ::testing::Values(
        DragCase{"Up", {}, {0, 5}, 20, 1},
        DragCase{"Down", {}, {0, -5}, -20, 0},
        DragCase{"UpOfAnyLength", {}, {0, 0.01f}, 20, 1},
        DragCase{"MostlyHorizontal", {}, {6, 5}, 0, 0},
        DragCase{"MostlyHorizontalLeft", {}, {-6, -5}, 0, 0},
        DragCase{"DiagonalCountsAsVerticalUp", {}, {-5, 5}, 20, 1},
        DragCase{"DiagonalCountsAsVerticalDown", {}, {5, -5}, -20, 0},
        DragCase{"NoMovement", {}, {0, 0}, 0, 0},
        DragCase{"UpBlockedAboveTheLowerLimit", {.min = 30.01f}, {0, 5}, 0, 0},
        DragCase{"UpAllowedExactlyAtTheLowerLimit", {.min = 30.0f}, {0, 5}, 20, 1},
        DragCase{"DownAllowedAboveTheLowerLimit", {.min = 31.0f}, {0, -5}, -20, 0},
        DragCase{"DownBlockedExactlyAtTheUpperLimit", {.max = 2500.0f}, {0, -5}, 0, 0},
        DragCase{"DownAllowedJustBelowTheUpperLimit", {.max = 2499.99f}, {0, -5}, -20, 0},
        DragCase{"UpAllowedAtTheUpperLimit", {.max = 2500.0f}, {0, 5}, 20, 1}),
    testing_support::CaseName{});
// clang-format on

// Long drags both ways: the part stops at its limits, passing each by at
// most one step, since the flags are those of the frame before.
TEST_F(Machine, LongDragsStopAtBothLimits) {
    build({.part = 0.0f, .min = 0.0f, .max = 2400.0f});
    f.frames(1);
    // Up: CubeMin 0 -> 20 -> 40; from then on it is above 30 and blocks.
    long_drag({0.0f, 3.0f}, 60);
    EXPECT_FLOAT_EQ(height(part), 40.0f);
    EXPECT_FLOAT_EQ(height(min), 40.0f);
    EXPECT_FLOAT_EQ(height(max), 2360.0f);
    EXPECT_EQ(f.log_count("1"), 2u);
    EXPECT_TRUE(controller->yMin);
    EXPECT_FALSE(controller->yMax);
    // Down: CubeMax 2360 -> 2500 in seven steps, where it blocks.
    long_drag({0.5f, -3.0f}, 60);
    EXPECT_FLOAT_EQ(height(part), -100.0f);
    EXPECT_FLOAT_EQ(height(max), 2500.0f);
    EXPECT_FLOAT_EQ(height(min), -100.0f);
    EXPECT_TRUE(controller->yMax);
    EXPECT_FALSE(controller->yMin);
    // Up again: released at once, back to the upper stop.
    long_drag({0.0f, 1.0f}, 60);
    EXPECT_FLOAT_EQ(height(part), 40.0f);
    EXPECT_EQ(f.log_count("1"), 2u + 7u);
    EXPECT_TRUE(f.errors().empty());
}

// The step follows the scaled frame time, not the pointer: half speed at
// half scale, nothing (but still the line) at scale 0.
TEST_F(Machine, StepFollowsTheScaledFrameTime) {
    build({});
    f.frames(1);
    f.runtime.clock().set_time_scale(0.5f);
    drag({0.0f, 100.0f});
    EXPECT_FLOAT_EQ(height(part), 110.0f);
    f.runtime.clock().set_time_scale(0.0f);
    drag({0.0f, 100.0f});
    drag({0.0f, -100.0f});
    EXPECT_FLOAT_EQ(height(part), 110.0f);
    EXPECT_FLOAT_EQ(height(min), 10.0f);
    EXPECT_EQ(f.log_count("1"), 2u);
}

// Along each object's own up, in world units whatever its scale.
TEST_F(Machine, MovesAlongTheOwnUpAxisInWorldUnits) {
    build({});
    part->transform().local_rotation = host::Quat(glm::radians(Vec3{0.0f, 0.0f, 90.0f}));
    part->transform().local_scale = Vec3{4.0f};
    f.frames(1);
    drag({0.0f, 1.0f});
    EXPECT_LT(glm::distance(part->transform().position(), Vec3{-20.0f, 100.0f, 0.0f}), 1e-4f);
}

// Before the first every-frame step the authored flags decide.
TEST_F(Machine, AuthoredFlagsLastUntilTheFirstStep) {
    build({.min = 50.0f, .authored_y_min = false});
    drag({0.0f, 1.0f});
    EXPECT_EQ(f.log_count("1"), 1u);  // frame 0: a move of 0, with its line
    EXPECT_TRUE(controller->yMin);
    drag({0.0f, 1.0f});
    EXPECT_EQ(f.log_count("1"), 1u);
}

// Unset references fail where they are used; moves made before stay made.
TEST_F(Machine, UnsetGaugeFailsMidMove) {
    build({.set_max = false});
    f.frames(1);
    drag({0.0f, 1.0f});
    EXPECT_FLOAT_EQ(height(part), 120.0f);
    EXPECT_EQ(f.log_count("1"), 1u);
    EXPECT_FLOAT_EQ(height(min), 0.0f);  // the last move, after the failure
    const std::string every_frame =
        "error: Surface TouchController.update: missing reference 'CubeMax': not set";
    const std::string in_drag =
        "error: Surface TouchController.OnDrag: missing reference 'CubeMax': not set";
    EXPECT_EQ(f.errors(), (std::vector<std::string>{every_frame, in_drag, every_frame}));
}

TEST_F(Machine, UnsetPartMovesNothing) {
    build({.set_part = false});
    f.frames(1);
    drag({0.0f, 1.0f});
    EXPECT_EQ(f.log_count("1"), 0u);
    EXPECT_FLOAT_EQ(height(min), 0.0f);
    EXPECT_FLOAT_EQ(height(max), 2000.0f);
    ASSERT_EQ(f.errors().size(), 1u);
    EXPECT_EQ(f.errors()[0],
              "error: Surface TouchController.OnDrag: missing reference 'MUpDown': not set");
}

TEST_F(Machine, WithoutADragSurfaceFailsOnce) {
    build({.surface = false});
    f.frames(3);
    EXPECT_EQ(f.errors(),
              (std::vector<std::string>{
                  "error: Surface TouchController.on_create: no DragSurface on Surface"}));
}

// A disabled machine ignores the surface's drags.
TEST_F(Machine, DisabledIgnoresDrags) {
    build({});
    f.frames(1);
    controller->set_enabled(false);
    drag({0.0f, 1.0f});
    EXPECT_FLOAT_EQ(height(part), 100.0f);
    EXPECT_EQ(f.log_count("1"), 0u);
}

}  // namespace
