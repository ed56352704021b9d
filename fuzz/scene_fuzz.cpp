// Scene files against a small fixed build: every input must load or be
// refused with diagnostics, never crash, hang or leak. The fast parser must
// agree with the one that explains on every input: the same refusals, the
// same diagnostics, the same values.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "app/run/all_components.hpp"
#include "host/runtime.hpp"
#include "scenefile/asset_files.hpp"
#include "scenefile/field_json.hpp"
#include "scenefile/json_text.hpp"
#include "scenefile/json_values.hpp"
#include "scenefile/scene_loader.hpp"
#include "scenefile/source_positions.hpp"
#include "support/sample_assets.hpp"

namespace {

// Prefabs every input may instantiate: one with a "./" reference and a
// nested instance, and one that contains itself.
scenefile::PrefabLibrary fixed_prefabs() {
    scenefile::PrefabLibrary library;
    scenefile::Diagnostics diags;
    scenefile::JsonParser parser;
    library.add("prefabs/part.json", "prefabs/part.json",
                R"({"objects": [{"name": "Part", "components": [{"type": "UIManager",
                    "fields": {"MyPanelInfo": {"object": "./Inner"}}}],
                    "children": [{"name": "Inner"}, {"prefab": "prefabs/leaf.json"}]}]})",
                diags, parser);
    library.add("prefabs/leaf.json", "prefabs/leaf.json", R"({"objects": [{"name": "Leaf"}]})",
                diags, parser);
    library.add("prefabs/loop.json", "prefabs/loop.json",
                R"({"objects": [{"prefab": "prefabs/loop.json"}]})", diags, parser);
    return library;
}

// Reads every field of every component back, as expectations do.
void read_back(const host::Object& o, const host::TypeRegistry& registry) {
    for (std::size_t i = 0; i < o.component_count(); ++i) {
        host::Component& c = o.component(i);
        if (const host::TypeInfo* t = registry.find_of(c)) {
            for (const host::FieldInfo& f : t->fields)
                (void)scenefile::field_json(f, c).dump();
        }
    }
    for (std::size_t i = 0; i < o.child_count(); ++i)
        read_back(o.child(i), registry);
}

void check_parsers_agree(std::string_view text, const std::optional<scenefile::JsonDocument>& doc,
                         const scenefile::Diagnostics& diags) {
    scenefile::Diagnostics explained;
    const auto json = scenefile::parse_json_text(text, "scene.json", explained);
    if (doc.has_value() != json.has_value() || diags.to_string() != explained.to_string())
        __builtin_trap();
    if (doc && !scenefile_testing::same_values(doc->root(), *json)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    host::TypeRegistry registry;
    app::register_all_components(registry);
    const scenefile::Assets assets = testing_support::sample_assets();
    scenefile::Diagnostics diags;
    const auto doc = scenefile::parse_json_document(text, "scene.json", diags);
    check_parsers_agree(text, doc, diags);
    if (!doc) return 0;
    host::Runtime runtime(host::RuntimeOptions{1.0 / 60.0, 1, false, &registry});
    host::Scene scene(runtime, 0, "fuzz");
    static const scenefile::PrefabLibrary prefabs = fixed_prefabs();
    const scenefile::SceneContext context{registry, assets, {"Target_A"}, &prefabs};
    scenefile::instantiate_scene(*doc, "scene.json", context, scene, diags);
    (void)diags.to_string();
    (void)scenefile::format_report(diags, {{"scene.json", text}});
    for (std::size_t i = 0; i < scene.root_count(); ++i)
        read_back(scene.root(i), registry);
    return 0;
}
