/*
 * Checks that turning and facing keep an object's rotation finite and of unit length, and that
 * facing does not jump near the vertical. Every test gets a fresh runtime with one root object,
 * turns it through its transform, and reads back the quaternion, the matrix or the axes. The
 * vertical gets most of the attention because a target straight above or below gives no horizontal
 * heading to build the right axis from. The parameterised suite adds single facings from various
 * starting rotations, including targets that give no direction and must leave the rotation alone.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "support/runtime_fixture.hpp"

namespace {

using host::Quat;
using host::Vec3;
using testing_support::RuntimeFixture;

bool finite(const Quat& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

class TransformTest : public ::testing::Test {
protected:
    // GoogleTest calls this before each test body. Until then object is null and t() must not be
    // used.
    void SetUp() override {
        f.load([this](host::Scene& scene) { object = &scene.create_root("Turner"); });
    }
    host::Transform& t() { return object->transform(); }

    RuntimeFixture f;
    host::Object* object = nullptr;
};

// A spinner runs for hours: a million small turns must add no scale or shear.
TEST_F(TransformTest, ManyEulerTurnsKeepTheRotationUnit) {
    // Each turn multiplies the rotation again, so a rounding error left in its length would build
    // up over the loop.
    for (int i = 0; i < 1'000'000; ++i)
        t().rotate_local_euler({0.37f, 1.1f, 0.53f});
    EXPECT_NEAR(glm::length(t().local_rotation), 1.0f, 1e-5f);
    const host::Mat4 m = t().local_matrix();
    // In glm m[c] is a column, and Vec3 drops its fourth component. The length of the column is
    // the scale along that axis.
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(glm::length(Vec3(m[c])), 1.0f, 1e-5f) << "column " << c;
}

// Targets straight above, one a hair off the vertical and one closer still:
// the facing must not jump between them.
TEST_F(TransformTest, FacingNearlyStraightUpIsContinuous) {
    // The target is 1e-5 / 5 = 2e-6 radians off the vertical; the second one, at 1e-6, is ten
    // times closer.
    t().look_at({1e-5f, 5.0f, 0.0f});
    const Vec3 right_a = t().right();
    const Vec3 forward_a = t().forward();
    // Back to the identity (w comes first), so the second facing does not start from the result of
    // the first.
    t().local_rotation = Quat{1.0f, 0.0f, 0.0f, 0.0f};
    t().look_at({1e-6f, 5.0f, 0.0f});
    const Vec3 right_b = t().right();
    // For unit vectors the dot product is the cosine of the angle between them, so a value above
    // cos(1°) means less than one degree apart.
    EXPECT_GT(glm::dot(right_a, right_b), std::cos(glm::radians(1.0f)));
    EXPECT_GT(glm::dot(forward_a, Vec3{0.0f, 1.0f, 0.0f}), 0.99999f);
    EXPECT_GT(glm::dot(t().forward(), Vec3{0.0f, 1.0f, 0.0f}), 0.99999f);
}

// Following a target that passes over the top keeps the right axis steady.
TEST_F(TransformTest, FacingATargetPassingOverheadKeepsTheRightAxis) {
    Vec3 previous_right = t().right();
    // x runs from -5e-5 to 5e-5 with z held at 1e-7. Between i = -1 and i = 0 the horizontal
    // heading swings by about 84 degrees, and again by i = 1, yet the right axis may move by less
    // than 2. The rotation is not reset, so each facing starts from the one before.
    for (int i = -50; i <= 50; ++i) {
        const float x = static_cast<float>(i) * 1e-6f;
        t().look_at({x, 5.0f, 1e-7f});
        ASSERT_TRUE(finite(t().local_rotation));
        EXPECT_GT(glm::dot(previous_right, t().right()), std::cos(glm::radians(2.0f))) << i;
        previous_right = t().right();
    }
}

struct FacingCase {
    const char* name;
    Vec3 start_euler;  // degrees
    Vec3 target;
    Vec3 expected_forward;  // zero: the rotation stays as it was
};

class LookAtTarget : public TransformTest, public ::testing::WithParamInterface<FacingCase> {};

TEST_P(LookAtTarget, StaysFiniteAndFacesTheTarget) {
    const FacingCase& c = GetParam();
    t().local_rotation = Quat(glm::radians(c.start_euler));
    const Quat before = t().local_rotation;
    t().look_at(c.target);
    ASSERT_TRUE(finite(t().local_rotation));
    EXPECT_NEAR(glm::length(t().local_rotation), 1.0f, 1e-6f);
    // With no direction to face, the rotation must come back exactly equal, not merely close: no
    // small turn and no rescaling.
    if (c.expected_forward == Vec3{0.0f}) {
        EXPECT_EQ(t().local_rotation, before);
    } else {
        EXPECT_GT(glm::dot(t().forward(), c.expected_forward), 0.99999f);
    }
    // Facing turns the object in place, so it stays at the origin where it was made.
    EXPECT_EQ(t().position(), Vec3{0.0f});
}

constexpr float kInf = std::numeric_limits<float>::infinity();

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, LookAtTarget,
    ::testing::Values(
        FacingCase{"Ahead", {0, 0, 0}, {0, 0, 3}, {0, 0, 1}},
        FacingCase{"Behind", {0, 0, 0}, {0, 0, -3}, {0, 0, -1}},
        FacingCase{"StraightAbove", {0, 0, 0}, {0, 5, 0}, {0, 1, 0}},
        FacingCase{"StraightBelow", {0, 0, 0}, {0, -5, 0}, {0, -1, 0}},
        FacingCase{"AboveWhenTilted", {30, 40, 10}, {0, 5, 0}, {0, 1, 0}},
        FacingCase{"BelowWhenUpsideDown", {180, 0, 0}, {0, -5, 0}, {0, -1, 0}},
        FacingCase{"AtItsOwnPosition", {10, 20, 30}, {0, 0, 0}, {0, 0, 0}},
        FacingCase{"AtInfinity", {10, 20, 30}, {kInf, 0, 0}, {0, 0, 0}},
        FacingCase{"AtNaN", {10, 20, 30}, {std::nanf(""), 0, 0}, {0, 0, 0}}),
    [](const auto& test) { return std::string(test.param.name); });
// clang-format on

}  // namespace
