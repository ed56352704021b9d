// A texture's first PNG row is its top: on the built-in quad and cube it
// stands upright and reads left to right, seen from the front.

#include "scenefile/builtin_meshes.hpp"
#include "tests/render/render_fixture.hpp"

namespace {

using namespace render_testing;

// 2 × 2: top row red, green; bottom row blue, white.
host::TexturePtr quadrants() {
    auto t = std::make_shared<host::Texture>();
    t->name = "quadrants";
    t->width = t->height = 2;
    t->rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    return t;
}

class TextureOrientation : public RenderTest, public ::testing::WithParamInterface<int> {};

TEST_P(TextureOrientation, TopRowOfThePngIsTheTopOfTheFace) {
    const host::MeshPtr mesh = scenefile::builtin_meshes().at(static_cast<std::size_t>(GetParam()));
    start([&mesh](host::Scene& s) {
        add_camera(s);
        auto m = material("unlit/texture", {1, 1, 1, 1});
        m->set_texture("_MainTex", quadrants());
        auto& r = add_quad(s, "Shape", {0, 0, 3}, 1.5f, m);
        r.mesh = mesh;
    });
    const render::Picture p = frame();
    const Rgba top_left = at(p, 26, 26), top_right = at(p, 38, 26);
    const Rgba bottom_left = at(p, 26, 38), bottom_right = at(p, 38, 38);
    EXPECT_GT(top_left.r, 200) << "red at the top left";
    EXPECT_GT(top_right.g, 200) << "green at the top right";
    EXPECT_LT(top_right.r, 60);
    EXPECT_GT(bottom_left.b, 200) << "blue at the bottom left";
    EXPECT_LT(bottom_left.r, 60);
    EXPECT_GT(bottom_right.r + bottom_right.g + bottom_right.b, 600) << "white at the bottom right";
}

INSTANTIATE_TEST_SUITE_P(Builtin, TextureOrientation, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& mesh) {
                             return std::string(mesh.param == 0 ? "Quad" : "Cube");
                         });

}  // namespace
