#include "host/transform.hpp"

#include <cmath>
#include <optional>

#include <glm/gtc/matrix_transform.hpp>

#include "host/object.hpp"

namespace host {

Mat4 Transform::local_matrix() const {
    Mat4 m = glm::translate(Mat4(1.0f), local_position);
    m *= glm::mat4_cast(local_rotation);
    return glm::scale(m, local_scale);
}

Mat4 Transform::local_to_world() const {
    const Object* parent = owner_->parent();
    return parent != nullptr ? parent->transform().local_to_world() * local_matrix()
                             : local_matrix();
}

Vec3 Transform::position() const {
    return Vec3(local_to_world()[3]);
}

Quat Transform::rotation() const {
    const Object* parent = owner_->parent();
    return parent != nullptr ? parent->transform().rotation() * local_rotation : local_rotation;
}

void Transform::set_position(const Vec3& world) {
    const Object* parent = owner_->parent();
    if (parent == nullptr) {
        local_position = world;
        return;
    }
    local_position =
        Vec3(glm::inverse(parent->transform().local_to_world()) * glm::vec4(world, 1.0f));
}

void Transform::set_rotation(const Quat& world) {
    const Object* parent = owner_->parent();
    local_rotation =
        parent != nullptr ? glm::inverse(parent->transform().rotation()) * world : world;
}

namespace {

// Below this sine of the angle between the facing direction and the up hint
// (about 0.06 degrees) the hint no longer fixes a right axis reliably.
constexpr float kParallelSine = 1e-3f;

bool finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The right axis for facing `f` with `hint` up, or nothing when they are
// (nearly) parallel.
std::optional<Vec3> right_for(const Vec3& hint, const Vec3& f) {
    const Vec3 r = glm::cross(hint, f);
    const float sine = glm::length(r);
    if (!(sine >= kParallelSine)) return std::nullopt;
    return r / sine;
}

}  // namespace

void Transform::look_at(const Vec3& target, const Vec3& world_up) {
    const Vec3 dir = target - position();
    if (!finite(dir) || glm::dot(dir, dir) < 1e-12f) return;  // nothing sensible to face
    const Vec3 f = glm::normalize(dir);
    if (!finite(f)) return;
    // Facing (nearly) along the up hint (a camera straight above a print): the
    // object's own up takes over, and when that too lies along the facing
    // direction, its own right axis is kept. The turn then stays continuous
    // as the target passes overhead instead of snapping the right axis.
    std::optional<Vec3> r = right_for(world_up, f);
    if (!r) r = right_for(up(), f);
    if (!r) r = glm::normalize(right() - glm::dot(right(), f) * f);
    const Vec3 u = glm::cross(f, *r);
    const glm::mat3 basis(*r, u, f);  // columns: the object's x, y and z in world space
    set_rotation(glm::normalize(glm::quat_cast(basis)));
}

void Transform::rotate_local_euler(const Vec3& degrees) {
    const Vec3 rad = glm::radians(degrees);
    // z first, then x, then y, all about the object's own axes.
    const Quat q = glm::angleAxis(rad.y, Vec3{0, 1, 0}) * glm::angleAxis(rad.x, Vec3{1, 0, 0}) *
                   glm::angleAxis(rad.z, Vec3{0, 0, 1});
    // Renormalised at each turn: rounding would otherwise grow the length
    // (2.8 % after 10^6 turns), adding scale and shear to the matrix.
    local_rotation = glm::normalize(local_rotation * q);
}

void Transform::translate_local(const Vec3& delta) {
    const Quat world = rotation();
    const Vec3 world_delta = world * delta;
    set_position(position() + world_delta);
}

}  // namespace host
