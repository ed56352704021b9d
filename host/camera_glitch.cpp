#include "host/camera_glitch.hpp"

#include "host/registry.hpp"

namespace host {

void CameraGlitch::describe(Fields<CameraGlitch>& f) {
    f.field("scanLineJitter", &CameraGlitch::scanLineJitter)
        .field("verticalJump", &CameraGlitch::verticalJump)
        .field("horizontalShake", &CameraGlitch::horizontalShake)
        .field("colorDrift", &CameraGlitch::colorDrift);
}

}  // namespace host
