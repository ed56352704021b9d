// Scene files against a small fixed build: every input must load or be
// refused with diagnostics, never crash, hang or leak.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/all_components.hpp"
#include "host/runtime.hpp"
#include "scenefile/asset_files.hpp"
#include "scenefile/field_json.hpp"
#include "scenefile/json_text.hpp"
#include "scenefile/scene_loader.hpp"
#include "support/sample_assets.hpp"

namespace {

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    host::TypeRegistry registry;
    app::register_all_components(registry);
    const scenefile::Assets assets = testing_support::sample_assets();
    scenefile::Diagnostics diags;
    const auto doc = scenefile::parse_json_text(text, "scene.json", diags);
    if (!doc) return 0;
    host::Runtime runtime(host::RuntimeOptions{1.0 / 60.0, 1, false, &registry});
    host::Scene scene(runtime, 0, "fuzz");
    const scenefile::SceneContext context{registry, assets, {"Target_A"}};
    scenefile::instantiate_scene(*doc, "scene.json", context, scene, diags);
    (void)diags.to_string();
    for (std::size_t i = 0; i < scene.root_count(); ++i)
        read_back(scene.root(i), registry);
    return 0;
}
