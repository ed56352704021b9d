#include "spatial/mirror_camera.hpp"

#include <glm/gtc/matrix_transform.hpp>

namespace spatial {

void MirCam::describe(host::Fields<MirCam>& f) {
    f.field("Cam", &MirCam::Cam)
        .field("x", &MirCam::x)
        .field("y", &MirCam::y)
        .field("z", &MirCam::z);
}

void MirCam::start() {
    Cam.reset(get_component<host::Camera>());  // keeps the field's name for failure lines
    // Without a camera on the object this fails here and nothing changes.
    Cam->reset_world_to_camera_matrix();
    Cam->reset_projection_matrix();
    const host::Mat4 p = Cam->projection_matrix();
    const host::Mat4 mirror = glm::scale(host::Mat4(1.0f), host::Vec3{-1.0f, 1.0f, 1.0f});
    Cam->set_projection_matrix(p * mirror);
}

}  // namespace spatial
