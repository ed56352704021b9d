// The renderer's check of which renderers tracking hides, for every
// renderer of a frame, against the active-and-enabled test it makes of each
// anyway, in the same run. The scene: 10 found targets with 100 renderers
// each, six objects deep below the target, and 1 000 renderers outside
// any target (11 000 renderers).
//
// BM_HiddenCheck times both over the same renderers in each iteration, with
// every pose trusted (/untrusted:0) or one target's in doubt (/1):
// ratio = the tracking check / active_and_enabled().

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "host/host.hpp"
#include "host/runtime.hpp"
#include "stopwatch.hpp"
#include "support/runtime_fixture.hpp"

namespace {

constexpr int kTargets = 10;
constexpr int kPerTarget = 100;
constexpr int kOutside = 1000;
constexpr int kDepth = 6;

host::Object& chain(host::Object& from, int depth) {
    host::Object* at = &from;
    for (int d = 0; d < depth; ++d)
        at = &at->create_child("Level" + std::to_string(d));
    return *at;
}

struct FoundScene {
    testing_support::RuntimeFixture f;
    std::vector<host::Renderer*> renderers;

    explicit FoundScene(bool untrusted) {
        f.load([](host::Scene& scene) {
            scene.create_root("ARCamera").add_component<host::TrackingBehaviour>();
            for (int t = 0; t < kTargets; ++t) {
                auto& target = scene.create_root("Target_" + std::to_string(t));
                target.add_component<host::ImageTarget>().targetName = "T" + std::to_string(t);
                host::Object& content = chain(target, kDepth - 1);
                for (int i = 0; i < kPerTarget; ++i)
                    content.create_child("Part" + std::to_string(i))
                        .add_component<host::MeshRenderer>();
            }
            host::Object& ui = chain(scene.create_root("Backdrop"), kDepth - 1);
            for (int i = 0; i < kOutside; ++i)
                ui.create_child("Tile" + std::to_string(i)).add_component<host::MeshRenderer>();
        });
        for (int t = 0; t < kTargets; ++t)
            f.runtime.ar().set_in_view("T" + std::to_string(t), true);
        if (untrusted) f.runtime.ar().set_pose_trusted("T3", false);
        f.frames(2);
        f.scene().find_components(renderers, false);
    }
};

void BM_HiddenCheck(benchmark::State& state) {
    FoundScene s(state.range(0) != 0);
    double active_s = 0, check_s = 0;
    int drawn = 0, hidden = 0;
    for (auto _ : state) {
        active_s += bench_support::seconds_of([&] {
            drawn = 0;
            for (const host::Renderer* r : s.renderers)
                drawn += r->active_and_enabled() ? 1 : 0;
            benchmark::DoNotOptimize(drawn);
        });
        check_s += bench_support::seconds_of([&] {
            hidden = 0;
            const host::TrackingVisibility visibility(s.f.scene());
            for (const host::Renderer* r : s.renderers)
                hidden += visibility.hidden(r->object()) ? 1 : 0;
            benchmark::DoNotOptimize(hidden);
        });
    }
    const double checks =
        static_cast<double>(state.iterations()) * static_cast<double>(s.renderers.size());
    state.counters["active_ns_per_renderer"] = active_s * 1e9 / checks;
    state.counters["check_ns_per_renderer"] = check_s * 1e9 / checks;
    state.counters["ratio"] = check_s / active_s;
    state.counters["hidden"] = hidden;
}
BENCHMARK(BM_HiddenCheck)->ArgName("untrusted")->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
