#pragma once
// Objects that turn to face another object every frame: the camera facer
// (`LA`) and the target facer (`LookAtMe`). They differ only in the name of
// their target field.
//
// The own object's +z is turned towards the target's world position with the
// world's up as the up hint; its position stays. An unset or destroyed target
// leaves the rotation as it is and is not reported, so these references are
// not marked required. Straight above or below, or at the object's own
// position, the host's look_at keeps the rotation finite and continuous.

#include "host/host.hpp"

namespace spatial {

class LA final : public host::Component {
public:
    host::ObjectRef MainCam;

    static void describe(host::Fields<LA>& f);

private:
    void update() override;
};

class LookAtMe final : public host::Component {
public:
    host::ObjectRef player;

    static void describe(host::Fields<LookAtMe>& f);

private:
    void update() override;
};

}  // namespace spatial
