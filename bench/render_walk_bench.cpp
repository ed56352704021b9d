// `render` of the demo walk (content/demo/demo.session, 1 141 frames at
// 720×1280) as the command runs it, with its PNG frames written and, in
// the same iteration, without them: the counters give both times and their
// ratio (target ≤ 1.5 with the frames encoded on the worker thread). The
// second case encodes on the render thread, to show what the worker saves;
// the third copies each frame before handing the copy to the worker, as
// the PNG output did before the worker held the drawn picture itself.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <sstream>

#include "app/run/all_components.hpp"
#include "app/run/run_inputs.hpp"
#include "app/session/session_player.hpp"
#include "host/host.hpp"
#include "render/frame_renderer.hpp"
#include "render/gl_context.hpp"
#include "render/picture_pool.hpp"
#include "render/png_queue.hpp"
#include "scenefile/content.hpp"
#include "stopwatch.hpp"

namespace {

namespace fs = std::filesystem;

const fs::path kDemo = fs::path(__FILE__).parent_path().parent_path() / "content/demo";

enum class Pngs { none, on_worker, on_render_thread, copied_to_worker };

struct Walk {
    host::TypeRegistry registry;
    app::ScriptParse parsed;
    std::unique_ptr<scenefile::Content> content;
    fs::path frames =
        fs::temp_directory_path() / ("arprint-walk-bench-" + std::to_string(::getpid()));
};

// Seconds for one walk; false in `ok` when it did not run as the command
// would. Adds to `handover` the render thread's CPU seconds spent handing
// its frames to the PNGs, and to `frames` the frames drawn.
double walk_once(const Walk& w, Pngs pngs, bool& ok, double& handover, std::uint64_t& frames) {
    const auto began = std::chrono::steady_clock::now();
    host::Runtime runtime(host::RuntimeOptions{1.0 / 60, 1, false, &w.registry});
    scenefile::install_content(*w.content, w.registry, runtime);
    render::FrameRenderer renderer(kDemo, render::RenderOptions{}, [](const std::string&) {});
    render::PngQueue queue;
    render::PicturePool pictures;  // the worker holds its pictures until written
    std::shared_ptr<render::Picture> picture;
    std::string problem;
    runtime.set_draw([&] {
        renderer.draw(runtime.scenes().active(), runtime.clock().frame(), runtime.clock().time());
        picture.reset();
        picture = pictures.take(720, 1280);
        renderer.read_pixels(picture->rgba);
        const fs::path file =
            w.frames / ("frame_" + std::to_string(runtime.clock().frame()) + ".png");
        handover += bench_support::thread_cpu_seconds_of([&] {
            if (pngs == Pngs::on_worker) ok = queue.push(file, picture, problem) && ok;
            if (pngs == Pngs::copied_to_worker) {
                std::shared_ptr<render::Picture> copy = pictures.take(720, 1280);
                copy->rgba.assign(picture->rgba.begin(), picture->rgba.end());
                ok = queue.push(file, std::move(copy), problem) && ok;
            }
            if (pngs == Pngs::on_render_thread)
                ok = render::write_png(file, *picture, problem) && ok;
        });
    });
    std::ostringstream failures;
    app::SessionPlayer player(runtime, w.registry, w.parsed.script, "demo.session", failures);
    app::SessionPlayer::Result result = player.run();
    runtime.set_draw({});
    player.end(result);
    ok = queue.finish(problem) && result.started && result.failures == 0 && ok;
    frames += result.frames;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
}

void BM_DemoWalkRender(benchmark::State& state) {
    render::GlContext context;
    Walk w;
    app::register_all_components(w.registry);
    std::ostringstream err;
    if (app::read_session_script(kDemo / "demo.session", w.parsed, err))
        w.content = app::read_checked_content(
            {.content = kDemo, .script_name = "demo.session", .quiet = true}, w.parsed.script,
            w.registry, err);
    fs::create_directories(w.frames);
    const auto pngs = static_cast<Pngs>(state.range(0));
    double without = 0, with = 0, handover = 0, unused = 0;
    std::uint64_t frames = 0, unused_frames = 0;
    bool ok = w.content != nullptr;
    for (auto _ : state) {
        if (!ok) break;
        without += walk_once(w, Pngs::none, ok, unused, unused_frames);
        with += walk_once(w, pngs, ok, handover, frames);
    }
    fs::remove_all(w.frames);
    if (!ok) {
        state.SkipWithError(("the walk did not run: " + err.str()).c_str());
        return;
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["without_png_s"] = without / n;
    state.counters["with_png_s"] = with / n;
    state.counters["ratio"] = with / without;
    state.counters["handover_ms_per_frame"] = handover * 1e3 / static_cast<double>(frames);
}
BENCHMARK(BM_DemoWalkRender)
    ->ArgName("pngs")
    ->Arg(static_cast<int>(Pngs::on_worker))
    ->Arg(static_cast<int>(Pngs::on_render_thread))
    ->Arg(static_cast<int>(Pngs::copied_to_worker))
    ->Iterations(2)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
