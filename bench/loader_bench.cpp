// Loading content: parse + check + instantiate, against a bare simdjson DOM
// parse of the same text in the same run.
//
// The demo content: every JSON file the loader reads (the build, the
// materials, the scenes and the prefabs they instantiate), from memory, and
// every scene instantiated. Figures: the ratio to the DOM parse, heap
// allocations per load, and the allocator swing: the same load on a heap
// scattered with held small blocks against one without them.
//
// Times are this thread's CPU seconds, so the machine's other work does not
// count.
//
// A large scene of 10 000 objects and 30 000 components: a canvas root, 99
// groups of 100 leaves; every leaf has an image (with a texture), a button
// bound to its group's UIManager and a text; every group a UIManager
// (object reference), an image and a text.

#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "allocation_counter.hpp"
#include "effects/components.hpp"
#include "host/builtin_components.hpp"
#include "host/runtime.hpp"
#include "scenefile/asset_files.hpp"
#include "scenefile/content.hpp"
#include "scenefile/json_text.hpp"
#include "scenefile/material_file.hpp"
#include "scenefile/scene_loader.hpp"
#include "scenefile/source_positions.hpp"
#include "sequences/components.hpp"
#include "shell/components.hpp"
#include "spatial/components.hpp"
#include "stopwatch.hpp"
#include "support/sample_assets.hpp"
#include "targets/components.hpp"

namespace {

const std::filesystem::path kDemo =
    std::filesystem::path(__FILE__).parent_path().parent_path() / "content/demo";

void register_every_component(host::TypeRegistry& registry) {
    host::register_host_components(registry);
    targets::register_components(registry);
    shell::register_components(registry);
    sequences::register_components(registry);
    effects::register_components(registry);
    spatial::register_components(registry);
}

// A JSON file of the content, as the loader names it.
struct Text {
    std::string file;
    std::string name;  // a material's name
    std::string text;
};

// The demo read once: its assets (decoded images are not JSON work) and
// the text of every JSON file a load parses.
struct Demo {
    std::unique_ptr<scenefile::Content> content;
    Text build;
    std::vector<Text> materials, scenes, prefabs;

    std::vector<const Text*> all() const {
        std::vector<const Text*> out{&build};
        for (const auto* group : {&materials, &scenes, &prefabs})
            for (const Text& t : *group)
                out.push_back(&t);
        return out;
    }
};

// A text as a run holds it: read with room to be parsed in place.
std::string padded(std::string_view text) {
    std::string out;
    out.reserve(text.size() + scenefile::kParsePadding);
    out = text;
    return out;
}

std::string file_text(const std::filesystem::path& path) {
    scenefile::FileText f = scenefile::read_text_file(path);
    return f.text ? std::move(*f.text) : std::string();
}

Demo read_demo(scenefile::Diagnostics& diags) {
    Demo demo;
    demo.content = scenefile::read_content(kDemo, diags);
    if (!demo.content) return demo;
    const scenefile::Content& c = *demo.content;
    demo.build = {scenefile::kBuildFile, "", file_text(kDemo / scenefile::kBuildFile)};
    for (const std::string& name : c.assets.materials) {
        const std::string file = c.build.materials_dir + "/" + name + ".json";
        demo.materials.push_back({file, name, file_text(kDemo / file)});
    }
    for (const scenefile::SceneSource& scene : c.scenes)
        demo.scenes.push_back({scene.file, scene.name, padded(scene.text)});
    for (const auto& prefab : c.prefabs.files())
        demo.prefabs.push_back({prefab->file, "", padded(prefab->text)});
    return demo;
}

// What one load made; destroyed after the clock stops. The prefab texts
// are copied before it starts: a run reads them from their files and hands
// them over to the library.
struct Loaded {
    explicit Loaded(const Demo& demo) {
        for (const Text& p : demo.prefabs)
            prefab_texts.push_back(padded(p.text));
    }
    std::vector<std::string> prefab_texts;
    scenefile::PrefabLibrary prefabs;
    std::vector<std::unique_ptr<host::Scene>> scenes;
    std::size_t objects = 0;
};

// Everything a run does with the demo's JSON before its first frame, and
// `check` besides: every file parsed and checked, every scene built.
void load_demo(const Demo& demo, const host::TypeRegistry& registry, host::Runtime& runtime,
               scenefile::Diagnostics& diags, Loaded& out) {
    const scenefile::Assets& assets = demo.content->assets;
    scenefile::JsonParser parser;
    benchmark::DoNotOptimize(
        scenefile::parse_json_document(demo.build.text, demo.build.file, diags, parser));
    for (const Text& m : demo.materials) {
        if (const auto doc = scenefile::parse_json_document(m.text, m.file, diags, parser))
            benchmark::DoNotOptimize(scenefile::read_material(
                doc->root(), m.name, m.file, assets.table, assets.textures, diags));
    }
    for (std::size_t i = 0; i < demo.prefabs.size(); ++i) {
        const Text& p = demo.prefabs[i];
        out.prefabs.add(p.file, p.file, std::move(out.prefab_texts[i]), diags, parser);
    }
    const scenefile::SceneContext context{registry, assets, demo.content->target_names(),
                                          &out.prefabs};
    for (std::size_t i = 0; i < demo.scenes.size(); ++i) {
        const Text& s = demo.scenes[i];
        const auto doc = scenefile::parse_json_document(s.text, s.file, diags, parser);
        auto& scene = out.scenes.emplace_back(
            std::make_unique<host::Scene>(runtime, static_cast<int>(i), s.name));
        scenefile::SceneCounts counts;
        if (doc) scenefile::instantiate_scene(*doc, s.file, context, *scene, diags, &counts);
        out.objects += counts.objects;
    }
}

// The baseline: the same texts parsed by a reused DOM parser, nothing else.
class DomParse {
public:
    explicit DomParse(const std::vector<const Text*>& texts) {
        for (const Text* t : texts)
            padded_.emplace_back(t->text);
    }
    // Seconds to parse every text, or -1 when one does not parse.
    double seconds() {
        bool parsed = true;
        const double seconds = bench_support::thread_cpu_seconds_of([&] {
            for (const simdjson::padded_string& text : padded_) {
                simdjson::dom::element root;
                parsed = parsed && parser_.parse(text).get(root) == simdjson::SUCCESS;
                benchmark::DoNotOptimize(root);
            }
        });
        return parsed ? seconds : -1.0;
    }

private:
    std::vector<simdjson::padded_string> padded_;
    simdjson::dom::parser parser_;
};

// A heap scattered as a long run leaves it: many small blocks of mixed
// sizes, every other one freed, the rest held while the load runs. Gone, it
// leaves the heap as fresh as before.
class ScatteredHeap {
public:
    ScatteredHeap() {
        std::vector<std::unique_ptr<char[]>> all(kBlocks);
        for (std::size_t i = 0; i < kBlocks; ++i) {
            all[i] = std::make_unique<char[]>(16 + (i * 37) % 480);
            benchmark::DoNotOptimize(all[i].get());
        }
        for (std::size_t i = 0; i < kBlocks; i += 2)
            held_.push_back(std::move(all[i]));
        all.clear();
        settle();
    }
    ~ScatteredHeap() {
        held_.clear();
        settle();
    }
    ScatteredHeap(const ScatteredHeap&) = delete;
    ScatteredHeap& operator=(const ScatteredHeap&) = delete;

private:
    static constexpr std::size_t kBlocks = 200000;

    // The allocator sorts freed blocks into its bins a few thousand at a
    // time, on larger requests: that is done here, a cost of changing the
    // heap's state rather than of the load that runs in it.
    static void settle() {
        for (std::size_t i = 0; i < kBlocks / 4000; ++i)
            benchmark::DoNotOptimize(std::make_unique<char[]>(64u << 10).get());
    }

    std::vector<std::unique_ptr<char[]>> held_;
};

void BM_LoadDemoContentVsDomParse(benchmark::State& state) {
    host::TypeRegistry registry;
    register_every_component(registry);
    scenefile::Diagnostics read;
    const Demo demo = read_demo(read);
    if (!demo.content || read.errors() > 0) {
        state.SkipWithError("the demo content does not load");
        return;
    }
    DomParse dom(demo.all());
    host::Runtime runtime(host::RuntimeOptions{1.0 / 60.0, 1, false, &registry});
    double fresh = 0.0, scattered = 0.0, parse = 0.0;
    std::uint64_t allocations = 0;
    std::size_t objects = 0;
    bool clean = true;
    // Seconds of one load; `clean` turns false on any error (and on a
    // failed baseline parse).
    const auto timed_load = [&] {
        scenefile::Diagnostics diags;
        Loaded loaded(demo);
        const std::uint64_t before = bench_support::heap_allocations();
        const double seconds = bench_support::thread_cpu_seconds_of(
            [&] { load_demo(demo, registry, runtime, diags, loaded); });
        allocations += bench_support::heap_allocations() - before;
        objects = loaded.objects;
        clean = clean && diags.errors() == 0;
        return seconds;
    };
    for (auto _ : state) {
        const double load = timed_load();
        fresh += load;
        const double dom_parse = dom.seconds();
        clean = clean && dom_parse > 0.0;
        parse += dom_parse;
        const ScatteredHeap heap;
        scattered += timed_load();
        state.SetIterationTime(load);
    }
    if (!clean) {
        state.SkipWithError("the demo content does not load cleanly");
        return;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["objects"] = static_cast<double>(objects);
    state.counters["load_us"] = fresh / n * 1e6;
    state.counters["dom_parse_us"] = parse / n * 1e6;
    state.counters["load_to_dom_parse_ratio"] = fresh / parse;
    state.counters["scattered_to_fresh_heap_ratio"] = scattered / fresh;
    state.counters["allocs_per_load"] = static_cast<double>(allocations) / (2.0 * n);
}
BENCHMARK(BM_LoadDemoContentVsDomParse)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(300);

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

void BM_LoadSceneVsParseOnly(benchmark::State& state) {
    const std::string text = generate_scene();
    host::TypeRegistry registry;
    host::register_host_components(registry);
    targets::register_components(registry);
    shell::register_components(registry);
    const scenefile::Assets assets = testing_support::sample_assets();
    const scenefile::SceneContext context{registry, assets, {}};
    host::Runtime runtime(host::RuntimeOptions{1.0 / 60.0, 1, false, &registry});

    double load_total = 0.0, parse_total = 0.0, dom_total = 0.0;
    const Text whole{"bench.json", "", text};
    DomParse dom({&whole});
    std::size_t components = 0;
    for (auto _ : state) {
        auto scene = std::make_unique<host::Scene>(runtime, 0, "bench");
        scenefile::Diagnostics diags;
        scenefile::SceneCounts counts;
        bool ok = false;
        std::optional<scenefile::JsonDocument> doc;  // freed after the clock stops
        const double load = bench_support::thread_cpu_seconds_of([&] {
            doc = scenefile::parse_json_document(text, "bench.json", diags);
            ok = doc &&
                 scenefile::instantiate_scene(*doc, "bench.json", context, *scene, diags, &counts);
        });
        if (!ok || counts.objects != kObjects) {
            state.SkipWithError(diags.items().empty() ? "wrong object count"
                                                      : diags.items().front().format().c_str());
            return;
        }
        components = counts.components;

        nlohmann::json plain;  // freed after the clock stops
        const double parse =
            bench_support::thread_cpu_seconds_of([&] { plain = nlohmann::json::parse(text); });
        benchmark::DoNotOptimize(plain);

        state.SetIterationTime(load);
        load_total += load;
        parse_total += parse;
        dom_total += dom.seconds();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["objects"] = kObjects;
    state.counters["components"] = static_cast<double>(components);
    state.counters["load_us_per_object"] = load_total / n / kObjects * 1e6;
    state.counters["parse_us_per_object"] = parse_total / n / kObjects * 1e6;
    state.counters["load_to_parse_ratio"] = load_total / parse_total;
    state.counters["load_to_dom_parse_ratio"] = load_total / dom_total;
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
        std::optional<scenefile::JsonDocument> doc;
        const double load = bench_support::thread_cpu_seconds_of([&] {
            doc = scenefile::parse_json_document(text, "a.json", diags);
            if (doc) (void)scenefile::instantiate_scene(*doc, "a.json", context, *scene, diags);
            const std::string report = scenefile::format_report(diags, {{"a.json", text}});
            benchmark::DoNotOptimize(report.data());
        });
        nlohmann::json plain;
        parse_total +=
            bench_support::thread_cpu_seconds_of([&] { plain = nlohmann::json::parse(text); });
        benchmark::DoNotOptimize(plain);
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
