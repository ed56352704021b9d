#pragma once
// A fixed-clock runtime whose registry knows the host's components and those
// of sequences/, so failure lines carry the registered names; plus a probe
// that counts the hooks of the object it sits on.

#include <cstdint>
#include <string>

#include "host/host.hpp"
#include "sequences/components.hpp"
#include "support/component_types.hpp"
#include "support/runtime_fixture.hpp"

namespace testing_support {

class TextToggleFixture : private ComponentTypes<sequences::register_components>,
                          public RuntimeFixture {
public:
    explicit TextToggleFixture(double fps = 60.0) : RuntimeFixture(fps, &types) {
        runtime.set_frame_end([this] { stepped_ = true; });
    }

    // Runs frames until frame `k` has run (frame numbers as on the clock).
    void run_through(std::uint64_t k) {
        while (!stepped_ || runtime.clock().frame() < k)
            runtime.step();
    }

private:
    bool stepped_ = false;
};

// What a HookCounter saw; kept by the test, so it outlives the object.
struct HookTally {
    int enables = 0;
    int disables = 0;
    std::uint64_t last_update_frame = UINT64_MAX;
};

// Counts activations, deactivations and every-frame hooks of its object.
class HookCounter final : public host::Component {
public:
    explicit HookCounter(HookTally& tally) : tally_(tally) {}

private:
    void on_enable() override { ++tally_.enables; }
    void on_disable() override { ++tally_.disables; }
    void update() override { tally_.last_update_frame = runtime().clock().frame(); }

    HookTally& tally_;
};

}  // namespace testing_support
