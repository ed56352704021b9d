#include "spatial/spinner.hpp"

namespace spatial {

void RotATEs::describe(host::Fields<RotATEs>& f) {
    f.field("x", &RotATEs::x)
        .field("y", &RotATEs::y)
        .field("z", &RotATEs::z)
        .field("move", &RotATEs::move);
}

void RotATEs::update() {
    const float dt = delta_time();
    const host::Vec3 rates{x * dt, y * dt, z * dt};
    if (move) {
        transform().translate_local(rates);
    } else {
        transform().rotate_local_euler(rates);
    }
}

}  // namespace spatial
