#pragma once
// A fixed-clock runtime whose registry knows the host's components and those
// of shell/ and targets/, so log lines carry the registered type names and
// operations can be called by name as buttons do.

#include <string>
#include <string_view>

#include "host/host.hpp"
#include "shell/components.hpp"
#include "support/component_types.hpp"
#include "support/runtime_fixture.hpp"
#include "targets/components.hpp"

namespace testing_support {

class AppFixture : private ComponentTypes<targets::register_components, shell::register_components>,
                   public RuntimeFixture {
public:
    explicit AppFixture(double fps = 60.0) : RuntimeFixture(fps, &types) {
        runtime.set_frame_end([this] { stepped_ = true; });
    }

    const host::TypeRegistry& registry() const { return types; }

    // Runs frames until frame `k` has run (frame numbers as on the clock).
    void run_through(std::uint64_t k) {
        while (!stepped_ || runtime.clock().frame() < k)
            runtime.step();
    }

    bool active(const std::string& path) { return at(path).active_in_hierarchy(); }

private:
    bool stepped_ = false;
};

}  // namespace testing_support
