#pragma once
// The mirror camera (`MirCam`): once, at start, takes the camera on its own
// object, lets its world-to-camera and projection matrices follow the
// transform and settings again, and then fixes the projection at P × S with
// S = diag(-1, 1, 1, 1) acting on view space first: view-space x is mirrored,
// so the picture is flipped left to right. The flip is always (-1, 1, 1);
// the `x`, `y`, `z` fields are kept for content and read by nothing. The
// matrix is not recomputed when the camera's settings change later.
//
// Face culling is left alone here: the renderer itself swaps its front-face
// rule for any camera that mirrors (host::Camera::reverses_winding).

#include "host/host.hpp"

namespace spatial {

class MirCam final : public host::Component {
public:
    host::Ref<host::Camera> Cam;  // replaced at start by the own object's camera
    float x = -1.0f;
    float y = 1.0f;
    float z = 1.0f;

    static void describe(host::Fields<MirCam>& f);

private:
    void start() override;
};

}  // namespace spatial
