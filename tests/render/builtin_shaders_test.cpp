// Material shaders a package lacks: the built-in ones of the same names
// draw them, a content file of that name still wins, and a name with no
// built-in stays magenta.

#include <fstream>

#include "scenefile/temp_content.hpp"
#include "tests/render/render_fixture.hpp"

namespace {

using namespace render_testing;

// Reads a demo shader whole, so that a test can pair a real vertex shader with a fragment shader
// of its own.
std::string slurp_demo(const std::string& shader_file) {
    std::ifstream in(demo_content() / "shaders" / shader_file);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Shared by the parameterised test and the plain ones below. The plain ones pass a shader name
// themselves, as GetParam() is valid only inside TEST_P.
class BuiltinShader : public RenderTest, public ::testing::WithParamInterface<const char*> {
protected:
    // Draws one quad with the named shader, using the temporary package as the content folder, and
    // returns the middle pixel. Files must be written to the package before this call, since
    // start() is what gets the folder.
    Rgba centre_of_quad(const std::string& shader) {
        start(
            [&shader](host::Scene& s) {
                add_camera(s);
                add_quad(s, "Quad", {0, 0, 5}, 2.0f, material(shader, {0.2f, 0.6f, 0.4f, 1}));
            },
            64, 64, package.dir());
        return at(frame(), 32, 32);
    }
    // GoogleTest builds a new fixture for each test, so a shader file written by one test cannot
    // reach another.
    probe::TempContent package;  // no shaders/ unless a test writes one
};

TEST_P(BuiltinShader, DrawsAPackageWithoutShaders) {
    const Rgba got = centre_of_quad(GetParam());
    // The material's colour in bytes: 0.2 * 255 = 51, 0.6 * 255 = 153 and 0.4 * 255 = 102, with 2
    // allowed for rounding.
    EXPECT_NEAR(got.r, 51, 2);
    EXPECT_NEAR(got.g, 153, 2);
    EXPECT_NEAR(got.b, 102, 2);
    EXPECT_TRUE(rt.errors().empty());
}

INSTANTIATE_TEST_SUITE_P(Names, BuiltinShader,
                         ::testing::Values("unlit/color", "unlit/texture", "dissolve",
                                           "transparent/fade"),
                         [](const ::testing::TestParamInfo<const char*>& shader) {
                             // GoogleTest accepts only letters, digits and underscores in a
                             // parameter's name, so "unlit/color" becomes "unlit_color".
                             std::string name = shader.param;
                             for (char& c : name)
                                 if (c == '/') c = '_';
                             return name;
                         });

TEST_F(BuiltinShader, GivesWayToTheContentsOwnFile) {
    package.write("shaders/unlit/color.vert", slurp_demo("unlit/color.vert"));
    package.write("shaders/unlit/color.frag",
                  "#version 300 es\nprecision mediump float;\nout vec4 o_Color;\n"
                  "void main() { o_Color = vec4(0.0, 0.0, 1.0, 1.0); }\n");
    // The package's fragment shader writes pure blue and ignores _Color. The built-in one would
    // give green 153 and blue 102, so the two checks tell them apart.
    const Rgba got = centre_of_quad("unlit/color");
    EXPECT_EQ(got.b, 255);
    EXPECT_EQ(got.g, 0);
}

TEST_F(BuiltinShader, LeavesOtherNamesMagenta) {
    const Rgba got = centre_of_quad("custom/glow");
    EXPECT_EQ(got.r, 255);
    EXPECT_EQ(got.g, 0);
    EXPECT_EQ(got.b, 255);
}

}  // namespace
