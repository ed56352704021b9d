#pragma once
// The spinner (`RotATEs`): every frame, with dt the scaled frame time, turns
// its own object by the Euler angles (x·dt, y·dt, z·dt) in degrees about its
// own axes after its current rotation, or, with `move` set, moves it by
// (x·dt, y·dt, z·dt) world units along its own axes (rotation applied, scale
// not) without turning it. At 60 fps with the defaults that is 5/60 degree
// about each axis per frame; frame 0 (dt 0) and a time scale of 0 change
// nothing. The host renormalises each turn, so hours of frames add no scale.

#include "host/host.hpp"

namespace spatial {

class RotATEs final : public host::Component {
public:
    float x = 5.0f;
    float y = 5.0f;
    float z = 5.0f;
    bool move = false;

    static void describe(host::Fields<RotATEs>& f);

private:
    void update() override;
};

}  // namespace spatial
