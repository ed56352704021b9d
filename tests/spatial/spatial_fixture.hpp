#pragma once
// A fixed-clock runtime whose registry knows the host's components and those
// of spatial/, so failure lines carry the registered names.

#include "host/host.hpp"
#include "spatial/components.hpp"
#include "support/component_types.hpp"
#include "support/runtime_fixture.hpp"

namespace testing_support {

class SpatialFixture : private ComponentTypes<spatial::register_components>, public RuntimeFixture {
public:
    explicit SpatialFixture(double fps = 60.0) : RuntimeFixture(fps, &types) {}

    // Runs `fn` in the event phase of the next frame, as the UI layer does.
    void next_frame_event(std::function<void()> fn) { runtime.post(std::move(fn)); }
};

}  // namespace testing_support
