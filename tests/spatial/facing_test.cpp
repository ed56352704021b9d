/*
 * Runs the same checks on two component types that turn their object to face a target, reaching
 * each type's target field through a member pointer. A test first calls the builder, which loads a
 * scene and sets the target and facer pointers, then steps frames, since the turning happens only
 * there. Afterwards it compares the facer's world forward axis with the direction to the target,
 * or its local rotation with one saved earlier.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "spatial/facing.hpp"
#include "spatial/spatial_fixture.hpp"

namespace {

using host::Quat;
using host::Vec3;
using testing_support::SpatialFixture;

// The two facers differ only in their target field's name.
template <class T, host::ObjectRef T::*Target>
struct Facer {
    using Type = T;
    static host::ObjectRef& target(T& c) { return c.*Target; }
};
using FacerTypes = ::testing::Types<Facer<spatial::LA, &spatial::LA::MainCam>,
                                    Facer<spatial::LookAtMe, &spatial::LookAtMe::player>>;

bool finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// A facer inside a turned, scaled content root, with a child, and the object
// it faces at the scene root.
template <class F>
class Facing : public ::testing::Test {
protected:
    // Each call loads a new scene and repoints both object pointers, so one test can build several
    // times. Without `set_target` the target object still exists but the component's field stays
    // unset.
    void build(Vec3 facer_at, Vec3 target_at, bool set_target = true) {
        f.load([&](host::Scene& scene) {
            target = &scene.create_root("Camera");
            target->transform().local_position = target_at;
            auto& content = scene.create_root("Content");
            // With a turned parent, a facing rotation written as local without allowing for the
            // parent would miss the target.
            content.transform().local_rotation = Quat(glm::radians(Vec3{0.0f, 30.0f, 0.0f}));
            content.transform().local_scale = Vec3{2.0f};
            facer = &content.create_child("Facer");
            facer->transform().set_position(facer_at);
            facer->transform().local_rotation = Quat(glm::radians(Vec3{10.0f, 20.0f, 30.0f}));
            // Off the facer's origin, so its world position depends on the facer's rotation and
            // shows a NaN there.
            facer->create_child("Child").transform().local_position = Vec3{0.0f, 0.0f, 1.0f};
            auto& c = facer->add_component<typename F::Type>();
            if (set_target) F::target(c) = target;
            f.named(c);
        });
    }
    Vec3 facing() const { return facer->transform().forward(); }
    Vec3 towards_target() const {
        return glm::normalize(target->transform().position() - facer->transform().position());
    }

    SpatialFixture f;
    host::Object* target = nullptr;
    host::Object* facer = nullptr;
};

TYPED_TEST_SUITE(Facing, FacerTypes);

TYPED_TEST(Facing, TurnsToTheTargetEveryFrameAndStaysInPlace) {
    this->build({1.0f, 0.5f, 0.0f}, {-3.0f, 2.0f, -6.0f});
    const Vec3 place = this->facer->transform().position();
    this->f.frames(1);
    // Both vectors have unit length, so 0.99999 allows about a quarter of a degree.
    EXPECT_GT(glm::dot(this->facing(), this->towards_target()), 0.99999f);
    // Up stays on the world's side of up.
    EXPECT_GT(this->facer->transform().up().y, 0.0f);
    // Seen from the facer, the direction goes from (-4, 1.5, -6) to (4, -1.5, 4), nearly a
    // reversal.
    this->target->transform().local_position = Vec3{5.0f, -1.0f, 4.0f};
    this->f.frames(1);
    EXPECT_GT(glm::dot(this->facing(), this->towards_target()), 0.99999f);
    EXPECT_LT(glm::distance(this->facer->transform().position(), place), 1e-5f);
    EXPECT_TRUE(this->f.errors().empty());
}

// Unset, or destroyed on the way: the rotation stays as it was, silently.
TYPED_TEST(Facing, WithoutATargetKeepsItsRotation) {
    this->build({1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -5.0f}, false);
    const Quat authored = this->facer->transform().local_rotation;
    this->f.frames(3);
    EXPECT_EQ(this->facer->transform().local_rotation, authored);

    this->build({1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -5.0f});
    this->f.frames(1);
    const Quat faced = this->facer->transform().local_rotation;
    // From here on only the facer is read, as `target` no longer points at a usable object.
    this->target->destroy();
    this->f.frames(3);
    EXPECT_EQ(this->facer->transform().local_rotation, faced);
    EXPECT_TRUE(this->f.errors().empty());
}

// A phone held straight over a flat print, and one at the facer itself.
TYPED_TEST(Facing, StraightAboveBelowOrOnTopStaysFinite) {
    // The direction is (0, 6, 0) or (0, -6, 0), parallel to world up, so a cross product of the
    // two is zero.
    for (const Vec3 camera : {Vec3{1.0f, 6.0f, 0.0f}, Vec3{1.0f, -6.0f, 0.0f}}) {
        this->build({1.0f, 0.0f, 0.0f}, camera);
        this->f.frames(2);
        EXPECT_GT(glm::dot(this->facing(), this->towards_target()), 0.99999f);
        EXPECT_TRUE(finite(this->f.at("Content/Facer/Child").transform().position()));
    }
    // Both positions coincide, so `towards_target` would normalise a zero vector; the kept
    // rotation is compared instead.
    this->build({1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f});
    const Quat authored = this->facer->transform().local_rotation;
    this->f.frames(2);
    EXPECT_EQ(this->facer->transform().local_rotation, authored);
    EXPECT_TRUE(finite(this->f.at("Content/Facer/Child").transform().position()));
}

}  // namespace
