#pragma once
// A fixed-clock runtime whose registry knows the host's components and those
// of spatial/, so failure lines carry the registered names.

#include "host/host.hpp"
#include "spatial/components.hpp"
#include "support/runtime_fixture.hpp"

namespace testing_support {

struct SpatialTypes {
    host::TypeRegistry types;
    SpatialTypes() {
        host::register_host_components(types);
        spatial::register_components(types);
    }
};

class SpatialFixture : private SpatialTypes, public RuntimeFixture {
public:
    explicit SpatialFixture(double fps = 60.0) : RuntimeFixture(fps, &types) {}

    // Names the reference fields of `c` as the scene loader does.
    template <class T>
    T& named(T& c) const {
        if (const host::TypeInfo* t = types.find_of(c))
            for (const host::FieldInfo& f : t->fields)
                f.label(f.address(c));
        return c;
    }

    // Runs `fn` in the event phase of the next frame, as the UI layer does.
    void next_frame_event(std::function<void()> fn) { runtime.post(std::move(fn)); }
};

}  // namespace testing_support
