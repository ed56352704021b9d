// The report page against the run it shows, measured in the same process:
// a 10^5-frame `play` of the demo (its walk, then idling to 1666.65 s at
// 60 fps) with --trace, then the page of that trace; and the page of a
// synthetic 10^5-frame trace with 1 000 lanes (see support/report_traces.hpp)
// against the same play run. Counters: play and report seconds, the report
// as a percentage of the play run (target: under 10), the page size.
//
// Thumbnails: the demo's own walk (19 s, 1 141 frames at 60 fps) rendered
// at 360x640, without and with --report, in the same iteration. Counters:
// both run times and what --report adds (wall and CPU), the same summed
// from its parts (the pictures kept and the page), the page with and
// without its pictures, how many it holds, and one picture's time and size.

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <sstream>

#include "app/cli/commands.hpp"
#include "app/cli/render_command.hpp"
#include "app/report/report_page.hpp"
#include "app/report/report_thumbnails.hpp"
#include "app/run/all_components.hpp"
#include "app/run/run_inputs.hpp"
#include "app/session/session_player.hpp"
#include "app/session/trace_writer.hpp"
#include "render/png.hpp"
#include "scenefile/content.hpp"
#include "scenefile/temp_content.hpp"
#include "support/report_traces.hpp"

namespace {

namespace fs = std::filesystem;

const fs::path kDemo = fs::path(ARPRINT_SOURCE_DIR) / "content/demo";

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The demo's own walk, its `end` replaced by one 10^5 frames in.
fs::path long_demo_script(const fs::path& folder) {
    std::ifstream in(kDemo / "demo.session");
    std::ostringstream script;
    std::string line;
    while (std::getline(in, line))
        if (!line.starts_with("end ")) script << line << '\n';
    script << "end 1666.65\n";  // frame 99 999 at 60 fps
    const fs::path path = folder / "long.session";
    std::ofstream(path) << script.str();
    return path;
}

void BM_ReportAgainstPlay(benchmark::State& state) {
    const bool synthetic = state.range(0) == 1;
    host::TypeRegistry registry;
    app::register_all_components(registry);
    probe::TempContent scratch;
    app::PlayOptions options;
    options.content = kDemo;
    options.script = long_demo_script(scratch.outside());
    options.trace = scratch.outside() / "play.jsonl";
    options.quiet = true;
    const fs::path large = scratch.outside() / "large.jsonl";
    if (synthetic) report_test::write_large_trace(large, 100'000, 1000);
    const fs::path page = scratch.outside() / "page.html";
    double play_s = 0, report_s = 0;
    for (auto _ : state) {
        std::ostringstream out, err;
        auto start = std::chrono::steady_clock::now();
        const int code = app::run_play(options, registry, out, err);
        play_s += seconds_since(start);
        if (code == app::kExitUsage) state.SkipWithError(err.str().c_str());
        std::string problem;
        start = std::chrono::steady_clock::now();
        if (!app::write_report(synthetic ? large : *options.trace, page, "bench", problem))
            state.SkipWithError(problem.c_str());
        report_s += seconds_since(start);
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["play_s"] = play_s / n;
    state.counters["report_s"] = report_s / n;
    state.counters["report_pct_of_play"] = 100.0 * report_s / play_s;
    state.counters["page_MB"] = static_cast<double>(fs::file_size(page)) / 1e6;
    state.SetLabel(synthetic ? "synthetic 1000-lane trace vs demo play" : "demo play and its page");
}
BENCHMARK(BM_ReportAgainstPlay)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);

std::size_t occurrences(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Process CPU time (every thread's, the renderer's too): less shaken than
// wall time by other work on a shared machine.
double cpu_seconds() {
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

void BM_RenderedReportThumbnails(benchmark::State& state) {
    host::TypeRegistry registry;
    app::register_all_components(registry);
    probe::TempContent scratch;
    app::RenderOptions options;
    options.content = kDemo;
    options.script = kDemo / "demo.session";
    options.width = 360;
    options.height = 640;
    options.quiet = true;
    const fs::path page = scratch.outside() / "rendered.html",
                   plain = scratch.outside() / "plain.html";
    // [0] without --report, [1] with it; wall and CPU seconds.
    double wall[2] = {0, 0}, cpu[2] = {0, 0};
    int round = 0;
    for (auto _ : state) {
        // Alternate which goes first, so drift in the machine's load cancels.
        for (int k = 0; k < 2; ++k) {
            const int with = (k + round) % 2;
            std::ostringstream out, err;
            options.out = scratch.outside() / (with ? "reported" : "plain");
            options.report.reset();
            if (with) options.report = page;
            const auto start = std::chrono::steady_clock::now();
            const double cpu_start = cpu_seconds();
            if (app::run_render(options, registry, out, err) == app::kExitUsage)
                state.SkipWithError(err.str().c_str());
            wall[with] += seconds_since(start);
            cpu[with] += cpu_seconds() - cpu_start;
        }
        ++round;
    }
    const fs::path reported = scratch.outside() / "reported";
    std::string problem;
    auto start = std::chrono::steady_clock::now();
    if (!app::write_report(reported / "trace.jsonl", plain, "plain", problem))
        state.SkipWithError(problem.c_str());
    const double page_s = seconds_since(start);
    std::ifstream in(page, std::ios::binary);
    std::stringstream html;
    html << in.rdbuf();
    const std::size_t thumbnails = occurrences(html.str(), "<img class=\"thumb\"");
    // One picture from a drawn frame, as the report makes it.
    render::Picture frame;
    if (!render::read_png(reported / "frame_000600.png", frame, problem))
        state.SkipWithError(problem.c_str());
    constexpr int kPictures = 200;
    start = std::chrono::steady_clock::now();
    std::size_t bytes = 0;
    for (int i = 0; i < kPictures; ++i)
        bytes += app::jpeg_data_uri(frame.width, frame.height, frame.rgba).size();
    const double picture_s = seconds_since(start) / kPictures;

    const auto n = static_cast<double>(state.iterations());
    state.counters["render_s"] = wall[0] / n;
    state.counters["render_report_s"] = wall[1] / n;
    state.counters["wall_extra_pct"] = 100.0 * (wall[1] - wall[0]) / wall[0];
    state.counters["cpu_extra_pct"] = 100.0 * (cpu[1] - cpu[0]) / cpu[0];
    // What --report adds, part by part: the pictures and the page.
    const double work_s = static_cast<double>(thumbnails) * picture_s + page_s;
    state.counters["report_work_ms"] = 1e3 * work_s;
    state.counters["report_work_pct"] = 100.0 * work_s / (wall[0] / n);
    state.counters["page_MB"] = static_cast<double>(fs::file_size(page)) / 1e6;
    state.counters["page_MB_no_thumbs"] = static_cast<double>(fs::file_size(plain)) / 1e6;
    state.counters["thumbnails"] = static_cast<double>(thumbnails);
    state.counters["thumb_ms"] = 1e3 * picture_s;
    state.counters["thumb_KB"] = static_cast<double>(bytes) / kPictures / 1e3;
    state.SetLabel("demo walk rendered at 360x640, without and with --report");
}
BENCHMARK(BM_RenderedReportThumbnails)->Iterations(2)->Unit(benchmark::kMillisecond);

// Plays `script` on a fresh runtime of `content`, traced into `trace` when it
// is set; the seconds its frames took.
double play_frames(const scenefile::Content& content, const host::TypeRegistry& registry,
                   const app::SessionScript& script, const fs::path* trace, std::uint64_t& frames) {
    host::Runtime runtime(host::RuntimeOptions{1.0 / 60.0, 1, false, &registry});
    scenefile::install_content(content, registry, runtime);
    std::optional<app::TraceWriter> writer;
    if (trace) writer.emplace(*trace);
    std::ostringstream failures;
    app::SessionPlayer player(runtime, registry, script, "bench", failures);
    if (writer) player.add_listener(*writer);
    const auto start = std::chrono::steady_clock::now();
    app::SessionPlayer::Result result = player.run();
    const double s = seconds_since(start);
    // Moving the file into place is once per run, not per frame (and a
    // rename over the last round's file makes ext4 write it out).
    player.end(result);
    std::string problem;
    if (writer && !writer->finish(problem)) throw std::runtime_error(problem);
    frames = result.frames;
    return s;
}

void BM_TraceAgainstFrame(benchmark::State& state) {
    host::TypeRegistry registry;
    app::register_all_components(registry);
    probe::TempContent scratch;
    const fs::path script_file =
        state.range(0) == 1 ? long_demo_script(scratch.outside()) : kDemo / "demo.session";
    std::ostringstream err;
    app::ScriptParse parsed;
    std::unique_ptr<scenefile::Content> content;
    if (app::read_session_script(script_file, parsed, err))
        content =
            app::read_checked_content({.content = kDemo, .script_name = "bench", .quiet = true},
                                      parsed.script, registry, err);
    if (!content) {
        state.SkipWithError(err.str().c_str());
        return;
    }
    const fs::path trace = scratch.outside() / "trace.jsonl";
    double seconds[2] = {0, 0};  // [0] untraced, [1] traced
    std::uint64_t frames = 0;
    int round = 0;
    for (auto _ : state) {
        for (int k = 0; k < 2; ++k) {
            const int traced = (k + round) % 2;
            seconds[traced] +=
                play_frames(*content, registry, parsed.script, traced ? &trace : nullptr, frames);
        }
        ++round;
    }
    const double played = static_cast<double>(state.iterations()) * static_cast<double>(frames);
    state.counters["untraced_ns_per_frame"] = 1e9 * seconds[0] / played;
    state.counters["traced_ns_per_frame"] = 1e9 * seconds[1] / played;
    state.counters["traced_over_untraced"] = seconds[1] / seconds[0];
    state.counters["trace_bytes_per_frame"] =
        static_cast<double>(fs::file_size(trace)) / static_cast<double>(frames);
    state.SetLabel(state.range(0) == 1 ? "10^5-frame demo run" : "demo walk");
}
// The walk is short: more rounds to see past the machine's noise.
BENCHMARK(BM_TraceAgainstFrame)->Arg(0)->Iterations(40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TraceAgainstFrame)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
