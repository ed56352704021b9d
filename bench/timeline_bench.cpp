// A frame of N Timeline fades, each writing "_DissolveAmount" into its own
// renderer's material copy, against writing the same float into the same
// materials directly, in the same iteration: ratio = frame / direct writes.
// Heap allocations per frame are counted with a replaced global operator
// new: a fade in steady state makes none.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "allocation_counter.hpp"
#include "host/host.hpp"
#include "sequences/timeline.hpp"
#include "stopwatch.hpp"
#include "support/runtime_fixture.hpp"

namespace {

constexpr int kWarmUpFrames = 10;  // every renderer has made its own copy

void BM_FadingTimelineFrame(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    testing_support::RuntimeFixture f;
    auto shared = std::make_shared<host::Material>("Dissolve", "dissolve");
    shared->set_float("_DissolveAmount", 0.0f);
    std::vector<host::Renderer*> renderers;
    f.load([&](host::Scene& scene) {
        auto& root = scene.create_root("Model");
        for (int i = 0; i < n; ++i) {
            auto& part = root.create_child("Part" + std::to_string(i));
            renderers.push_back(&part.add_component<host::MeshRenderer>());
            renderers.back()->sharedMaterials = {shared};
            auto& cue = part.add_component<sequences::Timeline>();
            cue.action = sequences::TimelineAction::Fade;
            cue.target = &part;
            cue.duration = 1e9f;  // none ends within the run
        }
    });
    f.frames(kWarmUpFrames);
    double direct_s = 0, frame_s = 0;
    float v = 0.0f;
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        direct_s += bench_support::seconds_of([&] {
            v += 1e-6f;
            for (host::Renderer* r : renderers)
                for (const host::MaterialPtr& m : r->materials())
                    m->set_float("_DissolveAmount", v);
            benchmark::ClobberMemory();
        });
        const std::uint64_t before = bench_support::heap_allocations();
        frame_s += bench_support::seconds_of([&] { f.runtime.step(); });
        allocations += bench_support::heap_allocations() - before;
    }
    const auto frames = static_cast<double>(state.iterations());
    state.counters["direct_ns_per_cue"] = direct_s * 1e9 / (frames * n);
    state.counters["frame_ns_per_cue"] = frame_s * 1e9 / (frames * n);
    state.counters["ratio"] = frame_s / direct_s;
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / frames;
    if (!f.errors().empty()) state.SkipWithError(f.errors().front().c_str());
}
BENCHMARK(BM_FadingTimelineFrame)->Arg(100);

}  // namespace

BENCHMARK_MAIN();
