// Loading a large scene: parse + check + instantiate, against parsing the
// same text with nlohmann::json alone.
//
// The scene has 10 000 objects and 30 000 components: a canvas root, 99
// groups of 100 leaves; every leaf has an image (with a texture), a button
// bound to its group's UIManager and a text; every group a UIManager
// (object reference), an image and a text.

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "host/builtin_components.hpp"
#include "host/runtime.hpp"
#include "scenefile/asset_files.hpp"
#include "scenefile/json_text.hpp"
#include "scenefile/scene_loader.hpp"
#include "scenefile/source_positions.hpp"
#include "shell/components.hpp"
#include "support/sample_assets.hpp"
#include "targets/components.hpp"

namespace {

constexpr int kGroups = 99;
constexpr int kLeaves = 100;
constexpr int kObjects = 1 + kGroups * (1 + kLeaves);

std::string generate_scene() {
    std::string s = R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"},
        {"type": "UIManager", "fields": {"MyPanelInfo": {"object": "Canvas/G0"}}},
        {"type": "Image", "fields": {"color": [1, 1, 1, 0.5]}}], "children": [)";
    for (int g = 0; g < kGroups; ++g) {
        const std::string group = "G" + std::to_string(g);
        s += g ? "," : "";
        s += R"({"name": ")" + group + R"(", "components": [
            {"type": "UIManager", "fields": {"MyPanelInfo": {"object": "Canvas/)" +
             group + R"(/L0"}}},
            {"type": "Image", "fields": {"fillAmount": 0.5, "fillMethod": "Horizontal"}},
            {"type": "Text", "fields": {"text": "group", "fontSize": 18}}], "children": [)";
        for (int l = 0; l < kLeaves; ++l) {
            s += l ? "," : "";
            s += R"({"name": "L)" + std::to_string(l) + R"(", "rect": {"position": [0, )" +
                 std::to_string(l * 10) +
                 R"(], "size": [100, 10]}, "components": [
                {"type": "Image", "fields": {"sprite": {"texture": "logo"}, "color": [1, 0.5, 0.25, 1]}},
                {"type": "Button", "fields": {"onClick": [{"object": "Canvas/)" +
                 group +
                 R"(", "call": "UIManager.InfoPanelActive"}]}},
                {"type": "Text", "fields": {"text": "Переместил", "color": [0, 0, 0, 1]}}]})";
        }
        s += "]}";
    }
    s += "]}]}";
    return s;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_LoadSceneVsParseOnly(benchmark::State& state) {
    const std::string text = generate_scene();
    host::TypeRegistry registry;
    host::register_host_components(registry);
    targets::register_components(registry);
    shell::register_components(registry);
    const scenefile::Assets assets = testing_support::sample_assets();
    const scenefile::SceneContext context{registry, assets, {}};
    host::Runtime runtime(host::RuntimeOptions{1.0 / 60.0, 1, false, &registry});

    double load_total = 0.0, parse_total = 0.0;
    std::size_t components = 0;
    for (auto _ : state) {
        auto scene = std::make_unique<host::Scene>(runtime, 0, "bench");
        scenefile::Diagnostics diags;
        scenefile::SceneCounts counts;
        const auto start = std::chrono::steady_clock::now();
        const auto doc = scenefile::parse_json_text(text, "bench.json", diags);
        const bool ok = doc && scenefile::instantiate_scene(*doc, "bench.json", context, *scene,
                                                            diags, &counts);
        const double load = seconds_since(start);
        if (!ok || counts.objects != kObjects) {
            state.SkipWithError(diags.items().empty() ? "wrong object count"
                                                      : diags.items().front().format().c_str());
            return;
        }
        components = counts.components;

        const auto parse_start = std::chrono::steady_clock::now();
        auto plain = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(plain);
        const double parse = seconds_since(parse_start);

        state.SetIterationTime(load);
        load_total += load;
        parse_total += parse;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["objects"] = kObjects;
    state.counters["components"] = static_cast<double>(components);
    state.counters["load_us_per_object"] = load_total / n / kObjects * 1e6;
    state.counters["parse_us_per_object"] = parse_total / n / kObjects * 1e6;
    state.counters["load_to_parse_ratio"] = load_total / parse_total;
    state.SetBytesProcessed(static_cast<std::int64_t>(text.size()) * state.iterations());
}
BENCHMARK(BM_LoadSceneVsParseOnly)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A hostile scene: one object whose name is `state.range(0)` bytes, carrying
// 20 000 images and no Canvas, so every image is a problem quoting its path.
// Loading and reporting must stay linear in the file: the ratio to the bare
// parse stays flat as the name grows.
void BM_ReportProblemsOfAHugeName(benchmark::State& state) {
    const std::string name(static_cast<std::size_t>(state.range(0)), 'N');
    std::string text = R"({"objects": [{"name": ")" + name + R"(", "components": [)";
    for (int i = 0; i < 20000; ++i)
        text += i ? R"(, {"type": "Image"})" : R"({"type": "Image"})";
    text += "]}]}";
    host::TypeRegistry registry;
    host::register_host_components(registry);
    const scenefile::Assets assets = testing_support::sample_assets();
    const scenefile::SceneContext context{registry, assets, {}};
    host::Runtime runtime(host::RuntimeOptions{1.0 / 60.0, 1, false, &registry});
    double load_total = 0.0, parse_total = 0.0;
    for (auto _ : state) {
        auto scene = std::make_unique<host::Scene>(runtime, 0, "bench");
        scenefile::Diagnostics diags;
        const auto start = std::chrono::steady_clock::now();
        const auto doc = scenefile::parse_json_text(text, "a.json", diags);
        if (doc) (void)scenefile::instantiate_scene(*doc, "a.json", context, *scene, diags);
        const std::string report = scenefile::format_report(diags, {{"a.json", text}});
        benchmark::DoNotOptimize(report.data());
        const double load = seconds_since(start);
        const auto parse_start = std::chrono::steady_clock::now();
        auto plain = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(plain);
        parse_total += seconds_since(parse_start);
        state.SetIterationTime(load);
        load_total += load;
    }
    state.counters["check_to_parse_ratio"] = load_total / parse_total;
    state.SetBytesProcessed(static_cast<std::int64_t>(text.size()) * state.iterations());
}
BENCHMARK(BM_ReportProblemsOfAHugeName)
    ->Arg(64 << 10)
    ->Arg(1 << 20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
