#pragma once
// Full-screen glitch on a camera's picture, drawn by the renderer while the
// component is enabled. Strengths are 0..1.

#include "host/component.hpp"
#include "host/fwd.hpp"

namespace host {

class CameraGlitch final : public Component {
public:
    float scanLineJitter = 0.4f;
    float verticalJump = 0.1f;
    float horizontalShake = 0.1f;
    float colorDrift = 0.3f;

    static void describe(Fields<CameraGlitch>& f);
};

}  // namespace host
