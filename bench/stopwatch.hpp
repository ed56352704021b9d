#pragma once
// Timing a part of an iteration, for benches that measure a thing and its
// baseline in the same iteration and report their ratio.

#include <time.h>

#include <chrono>

namespace bench_support {

// Wall-clock seconds `f` took.
template <class F>
double seconds_of(F&& f) {
    const auto began = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
}

// CPU seconds this thread spent in `f`, the kernel's share included: what
// other processes and threads do meanwhile does not count.
template <class F>
double thread_cpu_seconds_of(F&& f) {
    const auto now = [] {
        timespec t{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
    };
    const double began = now();
    f();
    return now() - began;
}

}  // namespace bench_support
