#include <gtest/gtest.h>

#include "spatial/spatial_fixture.hpp"
#include "spatial/spinner.hpp"
#include "support/case_name.hpp"

namespace {

using host::Quat;
using host::Vec3;
using spatial::RotATEs;
using testing_support::SpatialFixture;

struct SpinCase {
    const char* name;
    double fps;
    Vec3 rates;
    bool move;
    float time_scale;
    Vec3 start_euler;  // degrees
    int frames;        // run from frame 0
    Vec3 forward;      // expected own +z in the world afterwards
    Vec3 moved;        // expected world displacement
};

class Spinner : public ::testing::TestWithParam<SpinCase> {};

// A spinner with scale 3 under a parent with scale 2: movement is in world
// units along the own axes whatever the scales.
TEST_P(Spinner, TurnsOrMovesAtItsRatesPerScaledSecond) {
    const SpinCase& c = GetParam();
    SpatialFixture f(c.fps);
    host::Object* o = nullptr;
    RotATEs* spin = nullptr;
    f.load([&](host::Scene& scene) {
        auto& parent = scene.create_root("Content");
        parent.transform().local_scale = Vec3{2.0f};
        o = &parent.create_child("Spinner");
        o->transform().local_scale = Vec3{3.0f};
        o->transform().local_rotation = Quat(glm::radians(c.start_euler));
        spin = &o->add_component<RotATEs>();
        spin->x = c.rates.x;
        spin->y = c.rates.y;
        spin->z = c.rates.z;
        spin->move = c.move;
    });
    f.runtime.clock().set_time_scale(c.time_scale);
    const Vec3 start = o->transform().position();
    const Quat start_rotation = o->transform().local_rotation;
    f.frames(c.frames);
    EXPECT_GT(glm::dot(o->transform().forward(), c.forward), 0.99999f);
    EXPECT_LT(glm::distance(o->transform().position() - start, c.moved), 1e-4f);
    if (c.move) {
        EXPECT_EQ(o->transform().local_rotation, start_rotation);
    }
    EXPECT_TRUE(f.errors().empty());
}

// Frame 0 has frame time 0, so N frames from frame 0 are N-1 steps of time.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, Spinner,
    ::testing::Values(
        SpinCase{"QuarterTurnAboutYInOneSecond", 60, {0, 90, 0}, false, 1, {0, 0, 0}, 61, {1, 0, 0}, {0, 0, 0}},
        SpinCase{"SameAt30Fps", 30, {0, 90, 0}, false, 1, {0, 0, 0}, 31, {1, 0, 0}, {0, 0, 0}},
        SpinCase{"AboutTheOwnAxesAfterTheCurrentRotation", 60, {90, 0, 0}, false, 1, {0, 90, 0}, 61, {0, -1, 0}, {0, 0, 0}},
        SpinCase{"HalfSpeedAtHalfTimeScale", 60, {0, 90, 0}, false, 0.5f, {0, 0, 0}, 121, {1, 0, 0}, {0, 0, 0}},
        SpinCase{"NothingAtTimeScaleZero", 60, {5, 5, 5}, false, 0, {0, 0, 0}, 120, {0, 0, 1}, {0, 0, 0}},
        SpinCase{"MovesOneUnitAlongItsForward", 60, {0, 0, 1}, true, 1, {0, 0, 0}, 61, {0, 0, 1}, {0, 0, 1}},
        SpinCase{"MovesAlongItsTurnedAxes", 60, {0, 0, 1}, true, 1, {0, 90, 0}, 61, {1, 0, 0}, {1, 0, 0}},
        SpinCase{"MovesNothingAtTimeScaleZero", 60, {0, 0, 1}, true, 0, {0, 0, 0}, 120, {0, 0, 1}, {0, 0, 0}}),
    testing_support::CaseName{});
// clang-format on

// Hiding the spinner pauses it; showing it again goes on from where it was.
TEST(SpinnerLifecycle, AccumulatesAcrossDeactivation) {
    SpatialFixture f;
    host::Object* o = nullptr;
    f.load([&](host::Scene& scene) {
        o = &scene.create_root("Spinner");
        auto& spin = o->add_component<RotATEs>();
        spin.x = 0.0f;
        spin.y = 90.0f;
        spin.z = 0.0f;
    });
    f.frames(31);  // half a second: 45 degrees
    o->set_active(false);
    f.frames(100);
    o->set_active(true);
    f.frames(30);  // another half second
    EXPECT_GT(glm::dot(o->transform().forward(), Vec3{1.0f, 0.0f, 0.0f}), 0.99999f);
}

// With the defaults, hours of frames: the rotation stays a unit quaternion.
TEST(SpinnerLifecycle, DefaultsForAnHourAddNoScale) {
    SpatialFixture f;
    host::Object* o = nullptr;
    f.load([&](host::Scene& scene) {
        o = &scene.create_root("Spinner");
        o->add_component<RotATEs>();
    });
    f.frames(60 * 60 * 60);
    EXPECT_NEAR(glm::length(o->transform().local_rotation), 1.0f, 1e-5f);
    const host::Mat4 m = o->transform().local_to_world();
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(glm::length(Vec3(m[i])), 1.0f, 1e-5f);
}

}  // namespace
