#pragma once
// The rocket sequence: each showing swaps one rocket for another after a
// fixed delay and can show a list of props one by one. It is the only
// writer of the global time scale, and only ever writes 1.

#include <vector>

#include "host/host.hpp"

namespace sequences {

class RocketTimer final : public host::Component {
public:
    host::ObjectRef Rocket1;
    host::ObjectRef Rocket2;
    host::ObjectRef Mirror;                         // carried for the scene; never read
    std::vector<host::ObjectRef> DissolversMatOBJ;  // carried for the scene; never read
    std::vector<host::ObjectRef> Others_OBJ;
    float Time_OthersOBJ = 0.0f;
    bool faster = false;
    bool super_faster = false;
    bool mirror_another_gameOBJ = false;
    bool IHaveParticlesAndOthers = false;

    static void describe(host::Fields<RocketTimer>& f);

private:
    void on_enable() override;
    void on_disable() override;

    host::Routine R1();
    host::Routine R2();
    host::Routine R3();

    void reset_time_scale() const;
};

}  // namespace sequences
