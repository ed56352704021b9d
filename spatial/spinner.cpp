/*
 * Turns or moves an object at constant rates each frame, with one flag choosing between the two.
 */
#include "spatial/spinner.hpp"

namespace spatial {

void RotATEs::describe(host::Fields<RotATEs>& f) {
    f.about(
        "The spinner (rotates): every frame turns its object about its own axes at x, y, "
        "z degrees per second, or with move set moves it along them at x, y, z units per "
        "second.");
    f.field("x", &RotATEs::x, "Rate about or along the own x axis, per second.")
        .field("y", &RotATEs::y, "Rate about or along the own y axis, per second.")
        .field("z", &RotATEs::z, "Rate about or along the own z axis, per second.")
        .field("move", &RotATEs::move,
               "Move instead of turning: rates become world units per second.");
}

void RotATEs::update() {
    const float dt = delta_time();
    // One product serves both modes: a rate of 5 over 0.1 s gives 0.5 degree or 0.5 unit. Scaling
    // by dt keeps the speed independent of the frame rate.
    const host::Vec3 rates{x * dt, y * dt, z * dt};
    if (move) {
        transform().translate_local(rates);
    } else {
        transform().rotate_local_euler(rates);
    }
}

}  // namespace spatial
