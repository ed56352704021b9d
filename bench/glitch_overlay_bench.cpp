// The glitch overlay's load on the routine scheduler: every frame each
// overlay starts a panel flash (0.3 s) and an image swap (3 s), so in steady
// state at 60 fps about 18 + 180 of its routines are waiting.
//
//   BM_IdleOverlayFrame    baseline: the same objects, overlays disabled
//   BM_RunningOverlayFrame N overlays in steady state, per overlay and frame
// Heap allocations per frame are counted with a replaced global operator new.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "allocation_counter.hpp"
#include "effects/glitch_overlay.hpp"
#include "host/host.hpp"
#include "host/runtime.hpp"

namespace {

constexpr int kWarmUpFrames = 400;  // past the 3 s swap: steady state

void build_overlays(host::Scene& scene, int count, bool running) {
    auto& canvas = scene.create_root("Canvas");
    canvas.add_component<host::Canvas>();
    for (int i = 0; i < count; ++i) {
        auto& root = canvas.create_child("Overlay" + std::to_string(i));
        auto& img1 = root.create_child("Img1");
        auto& img2 = root.create_child("Img2", false);
        std::vector<host::ObjectRef> panels;
        for (int p = 0; p < effects::GlitchEffect::kPanelCount; ++p) {
            auto& panel = root.create_child("Panel" + std::to_string(p), false);
            panel.add_component<host::Image>();
            panels.push_back(&panel);
        }
        auto& overlay = root.add_component<effects::GlitchEffect>();
        overlay.Img1 = &img1;
        overlay.Img2 = &img2;
        overlay.GlichPanel = panels;
        overlay.time_ = 1e9f;  // never spent while measured
        overlay.set_enabled(running);
    }
}

void run_frames(benchmark::State& state, bool running) {
    const int count = static_cast<int>(state.range(0));
    host::Runtime rt(host::RuntimeOptions{1.0 / 60.0, 7, false, nullptr});
    rt.scenes().set_build({{"bench", [&](host::Scene& s) { build_overlays(s, count, running); }}});
    rt.begin(0);
    for (int i = 0; i < kWarmUpFrames; ++i)
        rt.step();
    const std::uint64_t allocs_before = bench_support::heap_allocations();
    std::uint64_t frames = 0;
    for (auto _ : state) {
        rt.step();
        ++frames;
    }
    state.counters["ns_per_overlay_frame"] =
        benchmark::Counter(static_cast<double>(frames) * count,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["routines_per_overlay"] =
        static_cast<double>(rt.scheduler().live_count()) / static_cast<double>(count);
    state.counters["allocs_per_frame"] =
        static_cast<double>(bench_support::heap_allocations() - allocs_before) /
        static_cast<double>(frames);
}

void BM_IdleOverlayFrame(benchmark::State& state) {
    run_frames(state, false);
}
BENCHMARK(BM_IdleOverlayFrame)->Arg(1)->Arg(100);

void BM_RunningOverlayFrame(benchmark::State& state) {
    run_frames(state, true);
}
BENCHMARK(BM_RunningOverlayFrame)->Arg(1)->Arg(100);

}  // namespace

BENCHMARK_MAIN();
