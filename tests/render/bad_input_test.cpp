// Broken content at run time: a logged error once and a magenta stand-in,
// never a crash. `arprint check` on the same shaders: tests/app.

#include "tests/render/broken_shaders.hpp"
#include "tests/render/render_fixture.hpp"
#include "tests/scenefile/temp_content.hpp"

namespace {

using namespace render_testing;

// clang-format off
struct BrokenShaderCase {
    const char* shader;
    const char* logged;  // part of the one error line
};
// The last two rows fail at different stages. "../escape" is refused for the characters in its
// name, while "escape" is a well-formed name whose vertex file is a symlink leading out of the
// content folder.
const BrokenShaderCase kBrokenShaders[] = {
    {.shader = "syntax",    .logged = "shaders/syntax.frag: fragment shader failed to compile: "},
    {.shader = "nolink",    .logged = "shaders/nolink.vert + shaders/nolink.frag: link failed: "},
    {.shader = "oldglsl",   .logged = "expected the source to begin with \"#version 300 es\""},
    {.shader = "novert",    .logged = "shaders/novert.vert: expected a readable vertex shader"},
    {.shader = "../escape", .logged = "expected a shader name of letters"},
    {.shader = "escape",    .logged = "shaders/escape.vert: expected a readable vertex shader, found "},
};
// clang-format on

TEST_F(RenderTest, ABrokenShaderIsLoggedOnceAndDrawnMagenta) {
    probe::TempContent content;
    write_shaders(content);
    for (const BrokenShaderCase& c : kBrokenShaders) {
        SCOPED_TRACE(c.shader);
        // The error list carries over from one case to the next, so each case is judged by its
        // growth: exactly one line more than before.
        const std::size_t before = rt.errors().size();
        start(
            [&](host::Scene& s) {
                add_camera(s);
                add_quad(s, "Quad", {0, 0, 5}, 2.0f, material(c.shader, {0, 1, 0, 1}));
            },
            64, 64, content.dir());
        // This picture is drawn and dropped. The check below runs after a second frame, so a
        // renderer that logged the failure on each frame would add two lines and fail.
        frame();
        const Rgba p = at(frame(), 32, 32);
        EXPECT_EQ(p.r, 255);
        EXPECT_EQ(p.g, 0);
        EXPECT_EQ(p.b, 255);
        const auto errors = rt.errors();
        ASSERT_EQ(errors.size(), before + 1);
        EXPECT_NE(errors.back().find(c.logged), std::string::npos) << errors.back();
        EXPECT_NE(errors.back().find("drawn magenta"), std::string::npos) << errors.back();
    }
}

TEST_F(RenderTest, BrokenTexturesAndMeshesAreLoggedAndDrawnMagenta) {
    start([](host::Scene& s) {
        add_camera(s);
        auto m = material("unlit/texture", {1, 1, 1, 1});
        auto bad = std::make_shared<host::Texture>();
        bad->name = "Short";
        bad->width = 4;
        bad->height = 4;
        // A 4x4 RGBA texture needs 4 * 4 * 4 = 64 bytes. Giving 7 makes the stated size and the
        // data disagree.
        bad->rgba.assign(7, 0);
        m->set_main_texture(bad);
        add_quad(s, "Textured", {-1.2f, 0, 5}, 1.0f, m);
        auto& r = add_quad(s, "Meshed", {1.2f, 0, 5}, 1.0f, material("unlit/color", {0, 1, 0, 1}));
        auto mesh = unit_quad();
        mesh->name = "Torn";
        // The quad has 4 vertices, so valid indices run from 0 to 3, and 9 would read past the
        // vertex data.
        mesh->indices = {0, 1, 9};
        r.mesh = mesh;
    });
    frame();
    const render::Picture p = frame();
    // Columns 18 and 46 lie 14 pixels either side of the centre column 32, one inside each quad.
    for (int x : {18, 46}) {
        const Rgba c = at(p, x, 32);
        EXPECT_EQ(c.r, 255) << x;
        EXPECT_EQ(c.g, 0) << x;
        EXPECT_EQ(c.b, 255) << x;
    }
    const auto errors = rt.errors();
    // Two frames have been drawn, yet there is one error for each broken asset. The indices below
    // also rely on the textured quad, added first, being reported first.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("texture \"Short\": expected 64 bytes of RGBA"), std::string::npos)
        << errors[0];
    EXPECT_NE(errors[1].find("mesh \"Torn\": index 9 is past its 4 vertices"), std::string::npos)
        << errors[1];
}

TEST_F(RenderTest, ARunIgnoresPropertiesItsShaderLacks) {
    start([](host::Scene& s) {
        add_camera(s);
        auto m = material("unlit/color", {0, 0, 1, 1});
        // A dissolve property on a plain colour shader. The quad must keep its blue and nothing
        // may be logged.
        m->set_float("_DissolveAmount", 0.5f);
        add_quad(s, "Quad", {0, 0, 5}, 2.0f, m);
    });
    EXPECT_EQ(at(frame(), 32, 32).b, 255);
    EXPECT_TRUE(rt.errors().empty());
}

}  // namespace
