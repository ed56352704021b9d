#pragma once
// A fixed-clock runtime whose registry knows the host's components and those
// of shell/ and targets/, so log lines carry the registered type names and
// operations can be called by name as buttons do.

#include <string>
#include <string_view>

#include "host/host.hpp"
#include "shell/components.hpp"
#include "support/runtime_fixture.hpp"
#include "targets/components.hpp"

namespace testing_support {

struct AppTypes {
    host::TypeRegistry types;
    AppTypes() {
        host::register_host_components(types);
        targets::register_components(types);
        shell::register_components(types);
    }
};

class AppFixture : private AppTypes, public RuntimeFixture {
public:
    explicit AppFixture(double fps = 60.0) : RuntimeFixture(fps, &types) {
        runtime.set_frame_end([this] { stepped_ = true; });
    }

    const host::TypeRegistry& registry() const { return types; }

    // Names the reference fields of `c` as the scene loader does, so failure
    // lines read as in an authored run. Call after the fields are filled.
    template <class T>
    T& named(T& c) const {
        if (const host::TypeInfo* t = types.find_of(c))
            for (const host::FieldInfo& f : t->fields)
                f.label(f.address(c));
        return c;
    }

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
