// The render thread's cost of handing a drawn frame to ffmpeg, copied into
// the pipe and spliced into it (the picture's pages handed over as they
// are), against copying the same frame once in memory, all in the same
// iteration: timed in the thread's own CPU time (the kernel's share
// included), so ffmpeg's encoding on other cores does not count. 60 frames
// per encoder into the real one (x264, veryfast).

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "render/picture_pool.hpp"
#include "render/video_encoder.hpp"
#include "stopwatch.hpp"

namespace {

namespace fs = std::filesystem;

constexpr int kFrames = 60;

// 60 frames of w × h into one encoder, each drawn into a picture from
// `pool` first (not timed: the read-back's work); `splice` hands the
// picture over, else its bytes are copied. The CPU seconds of the hand-over.
double encode_frames(const fs::path& ffmpeg, const fs::path& out, int w, int h, bool splice,
                     render::PicturePool& pool, const std::vector<std::uint8_t>& drawn,
                     std::string& problem) {
    render::VideoEncoder video;
    if (!video.start(ffmpeg, out, w, h, 30, problem)) return 0;
    double seconds = 0;
    for (int k = 0; k < kFrames && problem.empty(); ++k) {
        std::shared_ptr<render::Picture> p = pool.take(w, h);
        std::memcpy(p->rgba.data(), drawn.data(), drawn.size());
        p->rgba[static_cast<std::size_t>(k)] ^= 0xff;  // a new frame each time
        seconds += bench_support::thread_cpu_seconds_of([&] {
            if (splice)
                video.write_frame(std::move(p), problem);
            else
                video.write_frame(p->rgba, problem);
        });
    }
    if (problem.empty()) video.finish(problem);
    return seconds;
}

void BM_VideoHandover(benchmark::State& state) {
    const auto ffmpeg = render::find_ffmpeg();
    if (!ffmpeg) {
        state.SkipWithError("no ffmpeg on PATH");
        return;
    }
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    const auto bytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
    std::vector<std::uint8_t> drawn(bytes), copy(bytes);
    for (std::size_t i = 0; i < bytes; ++i)
        drawn[i] = static_cast<std::uint8_t>(i * 7 / 3);
    const fs::path out =
        fs::temp_directory_path() / ("arprint-video-bench-" + std::to_string(::getpid()) + ".mp4");
    render::PicturePool pool;
    double memcpy_s = 0, copied_s = 0, spliced_s = 0;
    std::string problem;
    for (auto _ : state) {
        for (int k = 0; k < kFrames; ++k)
            memcpy_s += bench_support::thread_cpu_seconds_of([&] {
                std::memcpy(copy.data(), drawn.data(), bytes);
                benchmark::ClobberMemory();
            });
        copied_s += encode_frames(*ffmpeg, out, w, h, false, pool, drawn, problem);
        spliced_s += encode_frames(*ffmpeg, out, w, h, true, pool, drawn, problem);
        if (!problem.empty()) break;
    }
    fs::remove(out);
    if (!problem.empty()) {
        state.SkipWithError(problem.c_str());
        return;
    }
    const double frames = static_cast<double>(state.iterations()) * kFrames;
    state.counters["memcpy_ms_per_frame"] = memcpy_s * 1e3 / frames;
    state.counters["copied_ms_per_frame"] = copied_s * 1e3 / frames;
    state.counters["spliced_ms_per_frame"] = spliced_s * 1e3 / frames;
    state.counters["copied_x_memcpy"] = copied_s / memcpy_s;
    state.counters["spliced_x_memcpy"] = spliced_s / memcpy_s;
    state.counters["spliced_ratio_to_copied"] = spliced_s / copied_s;
}
BENCHMARK(BM_VideoHandover)
    ->Args({360, 640})
    ->Args({720, 1280})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
