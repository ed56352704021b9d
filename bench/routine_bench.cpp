// Routine scheduling and hook dispatch costs, each against a baseline
// measured in the same run.
//
//   BM_BareHandleResume     baseline: resume plain coroutine handles from a vector
//   BM_BareHandleResumeStaggered  baseline: the same, in the staggered pattern below
//   BM_HeapTimerResume      peer: a plain binary-heap timer scheduler of coroutines
//                           on the same staggered waits
//   BM_StaggeredResume      routines on staggered seconds waits, per resume
//   BM_StartFinishNextFrame start a routine with one next_frame wait and finish it
//   BM_EveryFrameDispatch   10 000 objects x 3 components, per update hook
// Heap allocations per frame are counted with a replaced global operator new.

#include <benchmark/benchmark.h>

#include <coroutine>
#include <queue>
#include <vector>

#include <fmt/format.h>

#include "allocation_counter.hpp"
#include "host/host.hpp"
#include "host/runtime.hpp"

namespace {

// Heap allocations made by the measured frames themselves: counted around
// each frame, so the benchmark harness's own bookkeeping is not charged.
class FrameAllocations {
public:
    template <class Frame>
    void measure(Frame&& frame) {
        const std::uint64_t before = bench_support::heap_allocations();
        frame();
        total_ += bench_support::heap_allocations() - before;
        ++frames_;
    }
    std::uint64_t frames() const { return frames_; }
    double per_frame() const {
        return frames_ == 0 ? 0.0 : static_cast<double>(total_) / static_cast<double>(frames_);
    }

private:
    std::uint64_t total_ = 0;
    std::uint64_t frames_ = 0;
};

}  // namespace

namespace {

// ---- baseline ---------------------------------------------------------------

struct Bare {
    struct promise_type {
        Bare get_return_object() {
            return Bare{std::coroutine_handle<promise_type>::from_promise(*this)};
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    std::coroutine_handle<promise_type> h;
};

Bare bare_loop(std::uint64_t& counter) {
    for (;;) {
        ++counter;
        co_await std::suspend_always{};
    }
}

void BM_BareHandleResume(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    std::uint64_t counter = 0;
    std::vector<std::coroutine_handle<Bare::promise_type>> handles;
    handles.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        handles.push_back(bare_loop(counter).h);
    for (auto _ : state) {
        for (auto h : handles)
            h.resume();
    }
    benchmark::DoNotOptimize(counter);
    const auto resumed = state.iterations() * static_cast<benchmark::IterationCount>(n);
    state.SetItemsProcessed(resumed);
    state.counters["ns_per_resume"] = benchmark::Counter(
        static_cast<double>(resumed), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    for (auto h : handles)
        h.destroy();
}
BENCHMARK(BM_BareHandleResume)->Arg(100000);

// The same handles resumed in the pattern BM_StaggeredResume produces: in a
// frame, every routine whose period (1 + i % 8 frames) divides the frame
// number, the longest waits first (the order in which their waits began).
// It separates the cost of touching scattered frames from scheduling.
void BM_BareHandleResumeStaggered(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    std::uint64_t counter = 0;
    std::vector<std::vector<std::coroutine_handle<Bare::promise_type>>> by_period(8);
    std::vector<std::coroutine_handle<Bare::promise_type>> all;
    for (std::size_t i = 0; i < n; ++i) {
        all.push_back(bare_loop(counter).h);
        by_period[i % 8].push_back(all.back());
    }
    std::uint64_t frame = 0;
    std::uint64_t resumes = 0;
    for (auto _ : state) {
        ++frame;
        for (std::size_t p = 8; p >= 1; --p) {
            if (frame % p != 0) continue;
            for (auto h : by_period[p - 1])
                h.resume();
            resumes += by_period[p - 1].size();
        }
    }
    benchmark::DoNotOptimize(counter);
    state.counters["ns_per_resume"] = benchmark::Counter(
        static_cast<double>(resumes), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    for (auto h : all)
        h.destroy();
}
BENCHMARK(BM_BareHandleResumeStaggered)->Arg(100000)->Arg(10000)->Arg(1000);

// A plain binary-heap timer scheduler of coroutines, the usual way to drive
// timed coroutines: a min-heap of (due, seq, handle), popped and resumed
// while the top is due. Same waits, same clock, as BM_StaggeredResume.
class HeapTimers {
public:
    struct Wait {
        HeapTimers& timers;
        double seconds;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h) const {
            timers.push(timers.now_ + seconds - 1e-6, h);
        }
        void await_resume() const noexcept {}
    };

    explicit HeapTimers(std::size_t capacity) {
        std::vector<Entry> storage;
        storage.reserve(capacity);
        queue_ = Queue(Later{}, std::move(storage));
    }
    void push(double due, std::coroutine_handle<> h) { queue_.push({due, seq_++, h}); }
    void advance(double step) {
        now_ += step;
        // Every wait is at least one frame long, so a routine resumed here
        // never becomes due again within the same frame.
        while (!queue_.empty() && queue_.top().due <= now_) {
            const std::coroutine_handle<> h = queue_.top().handle;
            queue_.pop();
            h.resume();
        }
    }
    std::size_t size() const { return queue_.size(); }

private:
    struct Entry {
        double due;
        std::uint64_t seq;
        std::coroutine_handle<> handle;
    };
    struct Later {
        bool operator()(const Entry& a, const Entry& b) const {
            return a.due != b.due ? a.due > b.due : a.seq > b.seq;
        }
    };
    using Queue = std::priority_queue<Entry, std::vector<Entry>, Later>;
    Queue queue_;
    double now_ = 0.0;
    std::uint64_t seq_ = 0;
};

Bare heap_loop(HeapTimers& timers, std::uint64_t& counter, int index) {
    const double wait = static_cast<double>(1 + index % 8) / 60.0;
    for (;;) {
        co_await HeapTimers::Wait{timers, wait};
        ++counter;
    }
}

void BM_HeapTimerResume(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    std::uint64_t counter = 0;
    HeapTimers timers(n);
    std::vector<std::coroutine_handle<Bare::promise_type>> all;
    all.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        all.push_back(heap_loop(timers, counter, static_cast<int>(i)).h);
        all.back().resume();  // runs to its first wait, as a started routine does
    }
    for (int i = 0; i < 1700; ++i)
        timers.advance(1.0 / 60.0);

    const std::uint64_t before = counter;
    FrameAllocations allocations;
    for (auto _ : state)
        allocations.measure([&] { timers.advance(1.0 / 60.0); });
    const auto frames = allocations.frames();
    const double resumes = static_cast<double>(counter - before);
    state.counters["resumes_per_frame"] = resumes / static_cast<double>(frames);
    state.counters["ns_per_resume"] =
        benchmark::Counter(resumes, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_frame"] = allocations.per_frame();
    for (auto h : all)
        h.destroy();
}
BENCHMARK(BM_HeapTimerResume)->Arg(100000)->Arg(10000);

// ---- runtime ----------------------------------------------------------------

class Waiter final : public host::Component {
public:
    std::uint64_t resumes = 0;
    void spawn(int count, int first) {
        for (int i = 0; i < count; ++i)
            start_routine(loop(first + i), "loop");
    }
    void spawn_once() { start_routine(once(), "once"); }

private:
    host::Routine loop(int index) {
        // Waits of 1 to 8 frames, so each frame resumes a different subset.
        const double wait = static_cast<double>(1 + index % 8) / 60.0;
        for (;;) {
            co_await host::seconds(wait);
            ++resumes;
        }
    }
    host::Routine once() {
        co_await host::next_frame();
        ++resumes;
    }
};

class Ticker final : public host::Component {
public:
    std::uint64_t ticks = 0;

private:
    void update() override { ++ticks; }
};

void BM_StaggeredResume(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    host::Runtime rt(host::RuntimeOptions{1.0 / 60.0, 1, false, nullptr});
    Waiter* w = nullptr;
    rt.scenes().set_build(
        {{"bench", [&](host::Scene& s) { w = &s.create_root("W").add_component<Waiter>(); }}});
    rt.begin(0);
    w->spawn(n, 0);
    for (int i = 0; i < 1700; ++i)
        rt.step();  // two full cycles of the 840-frame wait pattern

    const std::uint64_t resumes_before = w->resumes;
    FrameAllocations allocations;
    for (auto _ : state)
        allocations.measure([&] { rt.step(); });
    const auto frames = allocations.frames();
    const double resumes = static_cast<double>(w->resumes - resumes_before);
    state.counters["resumes_per_frame"] = resumes / static_cast<double>(frames);
    state.counters["ns_per_resume"] =
        benchmark::Counter(resumes, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_frame"] = allocations.per_frame();
}
BENCHMARK(BM_StaggeredResume)->Arg(100000)->Arg(10000)->Arg(1000);

void BM_StartFinishNextFrame(benchmark::State& state) {
    constexpr int kPerFrame = 1000;
    host::Runtime rt(host::RuntimeOptions{1.0 / 60.0, 1, false, nullptr});
    Waiter* w = nullptr;
    rt.scenes().set_build(
        {{"bench", [&](host::Scene& s) { w = &s.create_root("W").add_component<Waiter>(); }}});
    rt.begin(0);
    for (int i = 0; i < 10; ++i) {
        for (int k = 0; k < kPerFrame; ++k)
            w->spawn_once();
        rt.step();
    }
    FrameAllocations allocations;
    for (auto _ : state) {
        allocations.measure([&] {
            for (int k = 0; k < kPerFrame; ++k)
                w->spawn_once();
            rt.step();
        });
    }
    const auto frames = allocations.frames();
    state.counters["ns_per_routine"] =
        benchmark::Counter(static_cast<double>(frames * kPerFrame),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_frame"] = allocations.per_frame();
}
BENCHMARK(BM_StartFinishNextFrame);

void BM_EveryFrameDispatch(benchmark::State& state) {
    const int objects = static_cast<int>(state.range(0));
    host::Runtime rt(host::RuntimeOptions{1.0 / 60.0, 1, false, nullptr});
    rt.scenes().set_build({{"bench", [&](host::Scene& s) {
                                auto& root = s.create_root("Root");
                                for (int i = 0; i < objects; ++i) {
                                    auto& o = root.create_child(fmt::format("O{}", i));
                                    for (int c = 0; c < 3; ++c)
                                        o.add_component<Ticker>();
                                }
                            }}});
    rt.begin(0);
    for (int i = 0; i < 5; ++i)
        rt.step();
    FrameAllocations allocations;
    for (auto _ : state)
        allocations.measure([&] { rt.step(); });
    const auto frames = allocations.frames();
    const double hooks = static_cast<double>(frames) * objects * 3;
    state.counters["ns_per_hook"] =
        benchmark::Counter(hooks, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_frame"] = allocations.per_frame();
}
BENCHMARK(BM_EveryFrameDispatch)->Arg(10000);

}  // namespace

BENCHMARK_MAIN();
