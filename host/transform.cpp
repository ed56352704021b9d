#include "host/transform.hpp"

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

void Transform::look_at(const Vec3& target, const Vec3& world_up) {
    const Vec3 dir = target - position();
    if (glm::dot(dir, dir) < 1e-12f) return;  // nothing to face
    const Vec3 f = glm::normalize(dir);
    Vec3 r = glm::cross(world_up, f);
    if (glm::dot(r, r) < 1e-12f) {
        r = glm::cross(Vec3{0.0f, 0.0f, 1.0f}, f);  // looking straight up or down
        if (glm::dot(r, r) < 1e-12f) r = Vec3{1.0f, 0.0f, 0.0f};
    }
    r = glm::normalize(r);
    const Vec3 u = glm::cross(f, r);
    const glm::mat3 basis(r, u, f);  // columns: the object's x, y and z in world space
    set_rotation(glm::quat_cast(basis));
}

void Transform::rotate_local_euler(const Vec3& degrees) {
    const Vec3 rad = glm::radians(degrees);
    // z first, then x, then y, all about the object's own axes.
    const Quat q = glm::angleAxis(rad.y, Vec3{0, 1, 0}) * glm::angleAxis(rad.x, Vec3{1, 0, 0}) *
                   glm::angleAxis(rad.z, Vec3{0, 0, 1});
    local_rotation = local_rotation * q;
}

void Transform::translate_local(const Vec3& delta) {
    const Quat world = rotation();
    const Vec3 world_delta = world * delta;
    set_position(position() + world_delta);
}

}  // namespace host
