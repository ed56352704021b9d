#pragma once
// A headless GL context, a runtime with a scene built by the test, and a
// renderer drawing it at a small size. A machine where no EGL context can
// be made fails these tests with the reason (there is no silent skip).

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/host.hpp"
#include "render/frame_renderer.hpp"
#include "render/gl_context.hpp"
#include "render/png.hpp"
#include "support/runtime_fixture.hpp"

namespace render_testing {

inline std::filesystem::path source_dir() {
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();
}
inline std::filesystem::path demo_content() {
    return source_dir() / "content/demo";
}

struct Rgba {
    int r, g, b, a;
};

class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        try {
            context = std::make_unique<render::GlContext>();
        } catch (const std::exception& e) {
            GTEST_FAIL() << "no headless GL context (Mesa's EGL surfaceless platform is needed): "
                         << e.what();
        }
    }

    // Loads the scene and makes a renderer of `w` × `h` over `content`.
    void start(std::function<void(host::Scene&)> build, int w = 64, int h = 64,
               std::filesystem::path content = demo_content()) {
        rt.load(std::move(build));
        renderer = std::make_unique<render::FrameRenderer>(
            content, render::RenderOptions{.width = w, .height = h, .reference_resolution = {w, h}},
            [this](const std::string& line) { rt.runtime.log().error("error: " + line); });
    }

    // Runs one frame and draws it.
    render::Picture frame() {
        rt.frames(1);
        return draw();
    }
    render::Picture draw() {
        last_stats =
            renderer->draw(rt.runtime.scenes().active(), rt.frame(), rt.runtime.clock().time());
        render::Picture p{renderer->options().width, renderer->options().height, {}};
        renderer->read_pixels(p.rgba);
        return p;
    }

    static Rgba at(const render::Picture& p, int x, int y) {  // y from the top
        const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width) +
                               static_cast<std::size_t>(x)) *
                              4;
        return {p.rgba[i], p.rgba[i + 1], p.rgba[i + 2], p.rgba[i + 3]};
    }

    std::unique_ptr<render::GlContext> context;
    testing_support::RuntimeFixture rt;
    std::unique_ptr<render::FrameRenderer> renderer;
    render::FrameStats last_stats;
};

// A camera at the origin looking along +z.
inline host::Camera& add_camera(host::Scene& s, const std::string& name = "Camera") {
    auto& cam = s.create_root(name).add_component<host::Camera>();
    cam.aspect = 1.0f;
    cam.backgroundColor = {0.0f, 0.0f, 0.0f, 1.0f};
    return cam;
}

inline host::MeshPtr unit_quad() {
    auto m = std::make_shared<host::Mesh>();
    m->name = "quad";
    m->positions = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
    m->normals = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
    m->uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    m->indices = {0, 1, 2, 0, 2, 3};
    return m;
}

inline host::MaterialPtr material(const std::string& shader, host::Color c, int queue = 2000) {
    auto m = std::make_shared<host::Material>("m", shader);
    m->set_color(c);
    m->set_render_queue(queue);
    return m;
}

// A quad of `size` at `position` drawn with `m`.
inline host::MeshRenderer& add_quad(host::Scene& s, const std::string& name, host::Vec3 position,
                                    float size, host::MaterialPtr m) {
    auto& o = s.create_root(name);
    o.transform().local_position = position;
    o.transform().local_scale = {size, size, 1.0f};
    auto& r = o.add_component<host::MeshRenderer>();
    r.mesh = unit_quad();
    r.sharedMaterials = {std::move(m)};
    return r;
}

inline host::TexturePtr load_texture(const std::filesystem::path& png, const std::string& name) {
    render::Picture p;
    std::string problem;
    if (!render::read_png(png, p, problem)) throw std::runtime_error(problem);
    auto t = std::make_shared<host::Texture>();
    t->name = name;
    t->width = p.width;
    t->height = p.height;
    t->rgba = std::move(p.rgba);
    return t;
}

}  // namespace render_testing
