// Broken content at run time (a logged error once and a magenta stand-in,
// never a crash) and under `arprint check` (the file and the GL log).

#include <sstream>

#include "app/cli/commands.hpp"
#include "app/run/all_components.hpp"
#include "tests/render/render_fixture.hpp"
#include "tests/scenefile/temp_content.hpp"

namespace {

using namespace render_testing;

constexpr const char* kVertex = R"(#version 300 es
uniform mat4 u_ObjectToClip;
layout(location = 0) in vec3 a_Position;
out vec2 v_UV;
void main() { v_UV = vec2(0.0); gl_Position = u_ObjectToClip * vec4(a_Position, 1.0); }
)";
constexpr const char* kGoodFragment = R"(#version 300 es
precision mediump float;
uniform vec4 _Color;
in vec2 v_UV;
out vec4 o_Color;
void main() { o_Color = _Color; }
)";

// A content folder with one good shader and several broken ones.
void write_shaders(const probe::TempContent& c) {
    c.write("shaders/good.vert", kVertex);
    c.write("shaders/good.frag", kGoodFragment);
    c.write("shaders/syntax.vert", kVertex);
    c.write("shaders/syntax.frag", "#version 300 es\nvoid main() { this is not glsl }\n");
    c.write("shaders/nolink.vert", kVertex);
    c.write("shaders/nolink.frag",
            "#version 300 es\nprecision mediump float;\nin vec3 v_UV;\nout vec4 o;\n"
            "void main() { o = vec4(v_UV, 1.0); }\n");
    c.write("shaders/oldglsl.vert", "#version 100\nvoid main() {}\n");
    c.write("shaders/oldglsl.frag", kGoodFragment);
    c.write("shaders/novert.frag", kGoodFragment);
    // A symlink out of the content folder is not followed.
    std::ofstream(c.outside() / "outside.vert") << kVertex;
    std::filesystem::create_symlink(c.outside() / "outside.vert", c.dir() / "shaders/escape.vert");
    c.write("shaders/escape.frag", kGoodFragment);
}

// clang-format off
struct BrokenShaderCase {
    const char* shader;
    const char* logged;  // part of the one error line
};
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
        const std::size_t before = rt.errors().size();
        start(
            [&](host::Scene& s) {
                add_camera(s);
                add_quad(s, "Quad", {0, 0, 5}, 2.0f, material(c.shader, {0, 1, 0, 1}));
            },
            64, 64, content.dir());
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
        bad->rgba.assign(7, 0);
        m->set_main_texture(bad);
        add_quad(s, "Textured", {-1.2f, 0, 5}, 1.0f, m);
        auto& r = add_quad(s, "Meshed", {1.2f, 0, 5}, 1.0f, material("unlit/color", {0, 1, 0, 1}));
        auto mesh = unit_quad();
        mesh->name = "Torn";
        mesh->indices = {0, 1, 9};
        r.mesh = mesh;
    });
    frame();
    const render::Picture p = frame();
    for (int x : {18, 46}) {
        const Rgba c = at(p, x, 32);
        EXPECT_EQ(c.r, 255) << x;
        EXPECT_EQ(c.g, 0) << x;
        EXPECT_EQ(c.b, 255) << x;
    }
    const auto errors = rt.errors();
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
        m->set_float("_DissolveAmount", 0.5f);
        add_quad(s, "Quad", {0, 0, 5}, 2.0f, m);
    });
    EXPECT_EQ(at(frame(), 32, 32).b, 255);
    EXPECT_TRUE(rt.errors().empty());
}

TEST(ShaderCheck, ReportsFilesWithTheGlLogAndWarnsOfUnusedProperties) {
    probe::TempContent c;
    const auto format =
        std::filesystem::path(__FILE__).parent_path().parent_path() / "sessions/format/content";
    std::filesystem::copy(format, c.dir(),
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
    write_shaders(c);
    c.write("materials/Blue.json",
            R"({"shader": "good", "colors": {"_Color": [0, 0, 1, 1]}, "floats": {"_Glow": 2}})");
    c.write("materials/Broken.json", R"({"shader": "syntax"})");
    c.write("materials/Unlinked.json", R"({"shader": "nolink"})");
    c.write("materials/Missing.json", R"({"shader": "absent"})");
    host::TypeRegistry registry;
    app::register_all_components(registry);
    std::ostringstream out, err;
    EXPECT_EQ(app::run_check(c.dir(), registry, false, out, err), app::kExitFailed);
    const std::string report = err.str();
    for (const char* part : {
             "materials/Blue.json: warning: /floats/_Glow: shader \"good\" has no property "
             "\"_Glow\"",
             "shaders/syntax.frag: error: /: fragment shader failed to compile: 0:2",
             "(used by materials/Broken.json)",
             "shaders/nolink.frag: error: /: link with shaders/nolink.vert failed: ",
             "materials/Missing.json: error: /shader: shader \"absent\": shaders/absent.vert: "
             "expected a readable vertex shader, found none",
             "failed: 3 errors, 1 warning",
         })
        EXPECT_NE(report.find(part), std::string::npos) << part << "\n---\n" << report;
}

}  // namespace
