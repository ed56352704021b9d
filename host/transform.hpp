#pragma once
// Position, rotation and scale of an object relative to its parent.

#include "host/fwd.hpp"
#include "host/math.hpp"

namespace host {

class Transform {
public:
    explicit Transform(Object& owner) : owner_(&owner) {}

    Vec3 local_position{0.0f};
    Quat local_rotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 local_scale{1.0f};

    Mat4 local_matrix() const;
    Mat4 local_to_world() const;
    Vec3 position() const;  // world
    Quat rotation() const;  // world
    void set_position(const Vec3& world);
    void set_rotation(const Quat& world);

    Vec3 forward() const { return rotation() * Vec3{0.0f, 0.0f, 1.0f}; }
    Vec3 up() const { return rotation() * Vec3{0.0f, 1.0f, 0.0f}; }
    Vec3 right() const { return rotation() * Vec3{1.0f, 0.0f, 0.0f}; }

    // Turns the object so its +z points at `target` (world), keeping `world_up`
    // up. Facing along `world_up` the object's own up (then its own right) fixes
    // the turn instead; a target at the object's position, or not finite,
    // leaves the rotation as it is. The rotation is always finite and unit.
    void look_at(const Vec3& target, const Vec3& world_up = Vec3{0.0f, 1.0f, 0.0f});
    // Rotates by Euler angles in degrees about the object's own axes (z, then
    // x, then y); the result is renormalised, so any number of turns stays unit.
    void rotate_local_euler(const Vec3& degrees);
    // Moves along the object's own axes (rotation applied, scale not).
    void translate_local(const Vec3& delta);

    Object& object() const { return *owner_; }

private:
    Object* owner_;
};

}  // namespace host
