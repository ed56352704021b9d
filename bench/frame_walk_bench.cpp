// A steady frame's cost against calling the every-frame hooks it runs
// directly, measured in the same run, so the ratio shows what the frame
// pays beyond the hooks themselves.
//
//   BM_SteadyFrame/N   N objects, 1 % with an every-frame hook, the rest
//                      with components that have none; one iteration is
//                      one runtime frame. Counters: `direct_ns`, the same
//                      hooks called one after another from a list; `ratio`,
//                      frame time over that.
// The frame walks only the components whose hook runs, so the ratio stays
// flat as the scene grows (target: at most 2 at 10 000 objects).
// Measured here (medians of 3, shared machine): ratio 2.87 at 1 000
// objects (66 ns over 22 ns: the frame's fixed part shows), 1.94 at 10 000
// (448 ns over 231 ns), 1.76 at 100 000; walking the whole scene, as
// before, it was 78, 103 and 672.

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "host/host.hpp"
#include "host/runtime.hpp"

namespace {

// A spinner's work: read the frame time, turn.
class Turner : public host::Component {
public:
    float angle = 0.0f;
    void update() override { angle += 90.0f * delta_time(); }
};

// Hooks, but no every-frame one: most of a real scene.
class Still final : public host::Component {
public:
    int enables = 0;

private:
    void on_enable() override { ++enables; }
};

template <class F>
double seconds_of(int rounds, F&& fn) {
    const auto begin = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i)
        fn();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

void BM_SteadyFrame(benchmark::State& state) {
    const int objects = static_cast<int>(state.range(0));
    host::Runtime rt(host::RuntimeOptions{1.0 / 60.0, 1, false, nullptr});
    std::vector<Turner*> hooked;
    rt.scenes().set_build({{"bench", [&](host::Scene& s) {
                                auto& root = s.create_root("Root");
                                for (int i = 0; i < objects; ++i) {
                                    auto& o = root.create_child("O" + std::to_string(i));
                                    if (i % 100 == 0) {
                                        hooked.push_back(&o.add_component<Turner>());
                                    } else {
                                        o.add_component<Still>();
                                    }
                                }
                            }}});
    rt.begin(0);
    for (int i = 0; i < 5; ++i)
        rt.step();

    constexpr int kRounds = 64;
    double frame_s = 0.0;
    double direct_s = 0.0;
    for (auto _ : state) {
        frame_s += seconds_of(kRounds, [&] { rt.step(); });
        direct_s += seconds_of(kRounds, [&] {
            for (Turner* t : hooked)
                t->update();
            benchmark::ClobberMemory();
        });
    }
    const double rounds = static_cast<double>(state.iterations()) * kRounds;
    state.counters["frame_ns"] = frame_s / rounds * 1e9;
    state.counters["direct_ns"] = direct_s / rounds * 1e9;
    state.counters["ratio"] = frame_s / direct_s;
    state.counters["hooks"] = static_cast<double>(hooked.size());
}
BENCHMARK(BM_SteadyFrame)->Arg(1000)->Arg(10000)->Arg(100000);

}  // namespace

BENCHMARK_MAIN();
