#pragma once
// A test component with a field of every authorable kind, and a registry
// and asset set for loading small scenes from in-memory JSON.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/builtin_components.hpp"
#include "host/host.hpp"
#include "host/runtime.hpp"
#include "scenefile/asset_files.hpp"
#include "scenefile/assets.hpp"
#include "scenefile/json_text.hpp"
#include "scenefile/scene_loader.hpp"
#include "support/sample_assets.hpp"

namespace probe {

enum class Mood { Calm, Busy };

}  // namespace probe

template <>
struct host::EnumNames<probe::Mood> {
    static constexpr std::pair<std::string_view, probe::Mood> values[] = {
        {"Calm", probe::Mood::Calm}, {"Busy", probe::Mood::Busy}};
};

namespace probe {

class Probe final : public host::Component {
public:
    bool flag = false;
    std::int32_t count = 0;
    float speed = 2.7f;
    std::string label;
    host::Color tint{};
    host::Vec2 offset{0.0f};
    host::Vec3 axis{0.0f};
    host::Quat turn{1.0f, 0.0f, 0.0f, 0.0f};
    Mood mood = Mood::Calm;
    host::ObjectRef target;
    host::Ref<host::Image> image;
    host::MaterialPtr material;
    host::TexturePtr texture;
    host::MeshPtr mesh;
    std::vector<host::ObjectRef> targets;
    std::int32_t hits = 0;  // state

    // Hook counts, to show that loading runs none.
    int created = 0;
    std::vector<std::uint64_t> drag_frames;
    std::vector<host::Vec2> drags;

    void Poke() { ++hits; }

    static void describe(host::Fields<Probe>& f) {
        f.field("flag", &Probe::flag)
            .field("count", &Probe::count)
            .field("speed", &Probe::speed)
            .field("label", &Probe::label)
            .field("tint", &Probe::tint)
            .field("offset", &Probe::offset)
            .field("axis", &Probe::axis)
            .field("turn", &Probe::turn)
            .field("mood", &Probe::mood)
            .field("target", &Probe::target)
            .field("image", &Probe::image)
            .field("material", &Probe::material)
            .field("texture", &Probe::texture)
            .field("mesh", &Probe::mesh)
            .field("targets", &Probe::targets)
            .state("hits", &Probe::hits);
        f.operation("Poke", &Probe::Poke);
    }

private:
    void on_create() override {
        ++created;
        // Records the drags of a surface on the same object, with their frames.
        if (auto* surface = get_component<host::DragSurface>()) {
            drag_ = surface->drag.subscribe(*this, "drag", [this](host::Vec2 d) {
                drag_frames.push_back(runtime().clock().frame());
                drags.push_back(d);
            });
        }
    }
    void update() override { target->name(); }  // fails (logged) while unset
    host::Connection drag_;
};

inline std::unique_ptr<host::TypeRegistry> make_registry() {
    auto r = std::make_unique<host::TypeRegistry>();
    host::register_host_components(*r);
    r->add<Probe>("Probe");
    return r;
}

// Loads one scene from JSON text into its own runtime, as the app does.
class SceneLoad {
public:
    SceneLoad() : runtime_(host::RuntimeOptions{1.0 / 60.0, 1, false, registry_.get()}) {
        runtime_.log().capture(1000);
    }
    // With more types registered beside the probe.
    explicit SceneLoad(const std::function<void(host::TypeRegistry&)>& more) : SceneLoad() {
        more(*registry_);
    }

    // Instantiates into a fresh scene (not live); false on any problem.
    bool load(std::string_view text) {
        scene_ = std::make_unique<host::Scene>(runtime_, 0, "test");
        diags = {};
        auto doc = scenefile::parse_json_document(text, "scene.json", diags);
        if (!doc) return false;
        const scenefile::SceneContext context{*registry_, assets_, {"Target_A"}, &prefabs_};
        return scenefile::instantiate_scene(*doc, "scene.json", context, *scene_, diags, &counts);
    }

    // A prefab file the scene may instantiate; false when it does not parse.
    bool prefab(const std::string& path, std::string text) {
        scenefile::Diagnostics parse;
        return prefabs_.add(path, path, std::move(text), parse, parser_).doc.has_value();
    }

    host::Scene& scene() { return *scene_; }
    host::Object& at(std::string_view path) {
        host::Object* o = scene_->find(path);
        if (o == nullptr) throw std::runtime_error("no object " + std::string(path));
        return *o;
    }
    template <class T>
    T& component(std::string_view path) {
        return at(path).require_component<T>();
    }
    host::Runtime& runtime() { return runtime_; }
    const scenefile::Assets& assets() const { return assets_; }

    scenefile::Diagnostics diags;
    scenefile::SceneCounts counts;

private:
    std::unique_ptr<host::TypeRegistry> registry_ = make_registry();
    scenefile::Assets assets_ = testing_support::sample_assets();
    host::Runtime runtime_;
    std::unique_ptr<host::Scene> scene_;
    scenefile::PrefabLibrary prefabs_;
    scenefile::JsonParser parser_;
};

}  // namespace probe
