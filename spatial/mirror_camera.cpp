#include "spatial/mirror_camera.hpp"

#include <glm/gtc/matrix_transform.hpp>

namespace spatial {

void MirCam::describe(host::Fields<MirCam>& f) {
    f.about(
        "The mirror camera: at its first start flips the projection of the Camera on its "
        "object left to right, from that moment's settings (later changes of the camera "
        "are not followed).");
    f.needs_on_object<host::Camera>();
    f.field("Cam", &MirCam::Cam,
            "The Camera on this object, set at start (the authored value is replaced).")
        .field("x", &MirCam::x, "Not read: the flip is always (-1, 1, 1).")
        .field("y", &MirCam::y, "Not read.")
        .field("z", &MirCam::z, "Not read.");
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
