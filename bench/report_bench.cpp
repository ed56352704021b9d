// The report page against the run it shows, measured in the same process:
// a 10^5-frame `play` of the demo (its walk, then idling to 1666.65 s at
// 60 fps) with --trace, then the page of that trace; and the page of a
// synthetic 10^5-frame trace with 1 000 lanes (see support/report_traces.hpp)
// against the same play run. Counters: play and report seconds, the report
// as a percentage of the play run (target: under 10), the page size.

#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <sstream>

#include "app/all_components.hpp"
#include "app/commands.hpp"
#include "app/report.hpp"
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

}  // namespace

BENCHMARK_MAIN();
