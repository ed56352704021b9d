#pragma once
// A fixed-clock runtime whose registry knows the host's components and those
// of effects/, with a content root that the test shows and hides the way a
// target's found/lost reaction does.

#include <cstdint>
#include <functional>
#include <string>

#include "effects/components.hpp"
#include "host/host.hpp"
#include "support/component_types.hpp"
#include "support/runtime_fixture.hpp"

namespace testing_support {

class MaterialEffectsFixture : private ComponentTypes<effects::register_components>,
                               public RuntimeFixture {
public:
    // Frames 0 to kShownAt - 1 run with the content hidden; `show()` then
    // makes its components start in frame kShownAt.
    static constexpr std::uint64_t kShownAt = 10;

    explicit MaterialEffectsFixture(std::uint64_t seed = 1) : RuntimeFixture(60.0, &types) {
        runtime.random().seed(seed);
        runtime.set_frame_end([this] { ran_ = runtime.clock().frame() + 1; });
    }

    // Builds the scene with an inactive root "Content" under which `build`
    // puts the objects, then runs frames up to kShownAt - 1.
    void build(const std::function<void(host::Object& content)>& build) {
        load([&](host::Scene& scene) { build(scene.create_root("Content", false)); });
        frames(static_cast<int>(kShownAt));
    }

    // Changes at the start of the next frame, where a found or lost event
    // lands: a wait begun by the hooks they run begins in that frame.
    void next_frame_starts_with(std::function<void()> change) { runtime.post(std::move(change)); }
    void show() {
        next_frame_starts_with([this] { at("Content").set_active(true); });
    }
    void hide() {
        next_frame_starts_with([this] { at("Content").set_active(false); });
    }
    // Runs frames until frame `k` (a clock frame number) has run.
    void run_through(std::uint64_t k) {
        while (ran_ <= k)
            runtime.step();
    }
    // The number of the frame that ran last.
    std::uint64_t last_frame() const { return ran_ - 1; }
    bool active(const std::string& path) { return at(path).active_in_hierarchy(); }

    host::MaterialPtr material(const std::string& name) {
        auto m = std::make_shared<host::Material>(name, "unlit/color");
        runtime.assets().add(m);
        return m;
    }

private:
    std::uint64_t ran_ = 0;  // frames run so far
};

}  // namespace testing_support
