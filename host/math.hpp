#pragma once
// Vector and colour types shared by the host and the components.
// Axes: +x right, +y up, +z forward (an object's forward axis is its own +z).

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace host {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Quat = glm::quat;
using Mat4 = glm::mat4;

// Four unclamped floats; whoever draws clamps.
struct Color {
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
    constexpr bool operator==(const Color&) const = default;
};

}  // namespace host
