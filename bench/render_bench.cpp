// Headless frame time at 720×1280 for the demo's main scene with every
// object shown (the heaviest the demo gets), against a bare clear +
// readback of the same size in the same run. Counters: draw calls per
// frame and GL objects created after the first frame (expected 0).

#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <vector>

#include "app/run/all_components.hpp"
#include "host/host.hpp"
#include "host/runtime.hpp"
#include "render/frame_renderer.hpp"
#include "render/gl_context.hpp"
#include "scenefile/content.hpp"

namespace {

// Measures two loops that share one frame size. The baseline clears a bare renderbuffer and reads
// it back; the other draws the demo scene through the frame renderer and reads that back. Both
// include the readback, so their difference is roughly the cost of drawing the scene. Loading,
// activating objects and the first draw happen before the timed loop.
constexpr int kWidth = 720;
constexpr int kHeight = 1280;

// Built from the source path the compiler recorded: /src/bench/render_bench.cpp leads to
// /src/content/demo.
const std::filesystem::path kDemo =
    std::filesystem::path(__FILE__).parent_path().parent_path() / "content/demo";

void show_everything(host::Object& o) {
    o.set_active(true);
    for (std::size_t i = 0; i < o.child_count(); ++i)
        show_everything(o.child(i));
}

void BM_BareClearAndReadback(benchmark::State& state) {
    render::GlContext context;
    GLuint fb = 0, color = 0;
    glGenFramebuffers(1, &fb);
    glGenRenderbuffers(1, &color);
    glBindRenderbuffer(GL_RENDERBUFFER, color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kWidth, kHeight);
    glBindFramebuffer(GL_FRAMEBUFFER, fb);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    // 720 x 1280 x 4 gives 3,686,400 bytes. A row of 2880 bytes is a multiple of four, so the
    // default pack alignment adds no padding.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kWidth) * kHeight * 4);
    for (auto _ : state) {
        glClearColor(0.1f, 0.2f, 0.3f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        // Reading into client memory waits for the clear to finish, so the GPU work falls inside
        // the timing.
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        benchmark::DoNotOptimize(pixels.data());
    }
    glDeleteRenderbuffers(1, &color);
    glDeleteFramebuffers(1, &fb);
}
BENCHMARK(BM_BareClearAndReadback)->Unit(benchmark::kMillisecond);

void BM_DemoMainSceneFrame(benchmark::State& state) {
    // Declared before the renderer, so it is destroyed after it.
    render::GlContext context;
    host::TypeRegistry registry;
    app::register_all_components(registry);
    scenefile::Diagnostics diags;
    const auto content = scenefile::read_content(kDemo, diags);
    if (!content || diags.errors() > 0) {
        state.SkipWithError("the demo content does not load");
        return;
    }
    host::Runtime runtime(host::RuntimeOptions{1.0 / 60, 1, false, &registry});
    scenefile::install_content(*content, registry, runtime);
    runtime.begin(1);
    for (std::size_t i = 0; i < runtime.scenes().active()->root_count(); ++i)
        show_everything(runtime.scenes().active()->root(i));
    // The only step taken: the timed loop redraws this one scene state, changing just the frame
    // number and time.
    runtime.step();
    render::FrameRenderer renderer(kDemo, render::RenderOptions{}, [](const std::string&) {});
    std::vector<std::uint8_t> camera(640 * 480 * 3, 90);
    renderer.set_camera_image(640, 480, camera);
    std::vector<std::uint8_t> pixels;
    // Frame 0 is drawn and read back untimed, so objects created on first use are in the count
    // taken below.
    render::FrameStats stats = renderer.draw(runtime.scenes().active(), 0, 0.0);
    renderer.read_pixels(pixels);
    const std::size_t after_first = renderer.gl_objects_created();
    std::uint64_t frame = 1;
    for (auto _ : state) {
        // Time follows the frame number at 60 per second, so frame 90 is drawn at 1.5 s.
        stats = renderer.draw(runtime.scenes().active(), frame, static_cast<double>(frame) / 60);
        renderer.read_pixels(pixels);
        benchmark::DoNotOptimize(pixels.data());
        ++frame;
    }
    // Holds the last frame's figure, as each draw overwrites the stats.
    state.counters["draw_calls"] = stats.draw_calls;
    // A total over the whole loop, not a per-frame average.
    state.counters["gl_objects_after_first_frame"] =
        static_cast<double>(renderer.gl_objects_created() - after_first);
}
BENCHMARK(BM_DemoMainSceneFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
