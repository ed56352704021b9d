#pragma once
// A fixed-clock runtime whose registry knows every component type, with
// helpers to act at the start of a frame (as scripted events do) and to
// build renderers with shared materials.

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "host/host.hpp"
#include "support/component_types.hpp"
#include "support/runtime_fixture.hpp"

namespace testing_support {

class EffectsFixture : private AllComponentTypes, public RuntimeFixture {
public:
    explicit EffectsFixture(double fps = 60.0) : RuntimeFixture(fps, &types) {}

    // Runs `action` at the start of the next frame, after the clock has
    // advanced and before any hook of that frame; then runs that frame.
    void in_next_frame(const std::function<void()>& action) {
        runtime.post(action);
        runtime.step();
    }

    // Runs frames until frame k has run (frame numbers as on the clock).
    void run_through_frame(std::uint64_t k) {
        while (runtime.clock().frame() < k)
            runtime.step();
    }

    // A shared material in the asset table holding "_DissolveAmount" = value.
    host::MaterialPtr shared(const std::string& name, float value = 0.5f) {
        auto m = std::make_shared<host::Material>(name, "dissolve");
        m->set_float("_DissolveAmount", value);
        runtime.assets().add(m);
        return m;
    }

    template <class R = host::MeshRenderer>
    R& renderer(host::Object& o, std::initializer_list<host::MaterialPtr> slots) {
        R& r = o.add_component<R>();
        r.sharedMaterials = slots;
        return r;
    }

    // A registered field, private state included, read as the session
    // expectations read it.
    template <class T>
    T& field(host::Component& c, const std::string& name) const {
        const host::TypeInfo* t = types.find_of(c);
        const host::FieldInfo* f = t != nullptr ? t->field(name) : nullptr;
        if (f == nullptr) throw std::runtime_error("no field " + name);
        return *static_cast<T*>(f->address(c));
    }

    // What the renderer draws with in slot `i` now.
    static float drawn(host::Renderer& r, std::size_t i = 0) {
        return r.drawn_materials().at(i)->get_float("_DissolveAmount");
    }
};

}  // namespace testing_support
