// The 3D part of a frame: material properties by name, render-queue order,
// enabled flags, camera matrices and the mirror camera's winding.

#include <glm/gtc/matrix_transform.hpp>

#include "tests/render/render_fixture.hpp"

namespace {

using namespace render_testing;

// 8-bit channels from the rasteriser: allow one step of rounding.
void expect_near(Rgba got, Rgba want, const char* where) {
    EXPECT_NEAR(got.r, want.r, 2) << where;
    EXPECT_NEAR(got.g, want.g, 2) << where;
    EXPECT_NEAR(got.b, want.b, 2) << where;
}

TEST_F(RenderTest, MainColourReachesTheShaderUnclampedAndPlusXIsRight) {
    start([](host::Scene& s) {
        add_camera(s);
        // 255 in a channel reaches the shader as 255; the framebuffer stores 1.
        add_quad(s, "Right", {1.5f, 0, 5}, 1.0f, material("unlit/color", {255, 0, 0, 1}));
        add_quad(s, "Left", {-1.5f, 0, 5}, 1.0f, material("unlit/color", {0, 0.5f, 0, 1}));
    });
    const render::Picture p = frame();
    expect_near(at(p, 48, 32), {255, 0, 0, 255}, "world +x is on the right");
    expect_near(at(p, 16, 32), {0, 128, 0, 255}, "world -x is on the left");
    expect_near(at(p, 32, 32), {0, 0, 0, 255}, "background between them");
    EXPECT_EQ(last_stats.draw_calls, 2);
    EXPECT_TRUE(rt.errors().empty());
}

TEST_F(RenderTest, AMaterialWithoutAPropertyDoesNotInheritTheLastDrawnValue) {
    start([](host::Scene& s) {
        add_camera(s);
        add_quad(s, "Red", {-1.5f, 0, 5}, 1.0f, material("unlit/color", {1, 0, 0, 1}));
        auto bare = std::make_shared<host::Material>("bare", "unlit/color");
        add_quad(s, "Bare", {1.5f, 0, 5}, 1.0f, bare);
    });
    const render::Picture p = frame();
    // A colour the material lacks reads white, not the red drawn before it.
    expect_near(at(p, 48, 32), {255, 255, 255, 255}, "material without _Color");
}

TEST_F(RenderTest, TransparentQueuesDrawAfterOpaqueOnesWhateverTheSceneOrder) {
    start([](host::Scene& s) {
        add_camera(s);
        // First in scene order, nearer, half transparent.
        add_quad(s, "Glass", {0, 0, 4}, 2.0f, material("unlit/color", {0, 0, 1, 0.5f}, 3000));
        add_quad(s, "Wall", {0, 0, 6}, 4.0f, material("unlit/color", {1, 0, 0, 1}, 2000));
    });
    const render::Picture p = frame();
    // Blended over the wall: had the glass been drawn first, the wall
    // behind it (no depth written by the glass) would cover it.
    expect_near(at(p, 32, 32), {128, 0, 128, 255}, "glass over wall");
    expect_near(at(p, 32, 15), {255, 0, 0, 255}, "wall alone");
}

TEST_F(RenderTest, DisabledRenderersAndInactiveObjectsAreNotDrawn) {
    start([](host::Scene& s) {
        add_camera(s);
        add_quad(s, "Disabled", {-1.5f, 0, 5}, 1.0f, material("unlit/color", {1, 1, 1, 1}))
            .set_enabled(false);
        add_quad(s, "Inactive", {1.5f, 0, 5}, 1.0f, material("unlit/color", {1, 1, 1, 1}))
            .object()
            .set_active(false);
    });
    const render::Picture p = frame();
    expect_near(at(p, 16, 32), {0, 0, 0, 255}, "disabled renderer");
    expect_near(at(p, 48, 32), {0, 0, 0, 255}, "inactive object");
    EXPECT_EQ(last_stats.draw_calls, 0);
}

// While a found target's pose is in doubt nothing at or below it is drawn;
// a target trusted beside it is, and so is the doubted one once trusted.
TEST_F(RenderTest, AFoundTargetWhosePoseIsInDoubtIsNotDrawn) {
    start([](host::Scene& s) {
        add_camera(s);
        s.create_root("ARCamera").add_component<host::TrackingBehaviour>();
        for (const auto& [name, x] : {std::pair{"D", -1.5f}, std::pair{"T", 1.5f}})
            add_quad(s, name, {x, 0, 5}, 1.0f, material("unlit/color", {1, 1, 1, 1}))
                .object()
                .add_component<host::ImageTarget>()
                .targetName = name;
    });
    host::ArSession& ar = rt.runtime.ar();
    ar.set_in_view("D", true);
    ar.set_in_view("T", true);
    ar.set_pose_trusted("D", false);
    render::Picture p = frame();
    expect_near(at(p, 16, 32), {0, 0, 0, 255}, "doubted target");
    expect_near(at(p, 48, 32), {255, 255, 255, 255}, "trusted target");
    EXPECT_EQ(last_stats.draw_calls, 1);
    ar.set_pose_trusted("D", true);
    p = frame();
    expect_near(at(p, 16, 32), {255, 255, 255, 255}, "trusted again");
    EXPECT_EQ(last_stats.draw_calls, 2);
}

TEST_F(RenderTest, AnOverriddenWorldToCameraMatrixIsUsed) {
    start([](host::Scene& s) {
        auto& cam = add_camera(s);
        // Looks from x = 3: the quad at x = 3 is now in the middle.
        cam.set_world_to_camera_matrix(glm::scale(host::Mat4(1.0f), {1, 1, -1}) *
                                       glm::translate(host::Mat4(1.0f), {-3, 0, 0}));
        add_quad(s, "Quad", {3, 0, 5}, 1.0f, material("unlit/color", {1, 1, 0, 1}));
    });
    const render::Picture p = frame();
    expect_near(at(p, 32, 32), {255, 255, 0, 255}, "centre");
}

TEST_F(RenderTest, TheMirrorCameraFlipsThePictureAndKeepsFrontFaces) {
    start([](host::Scene& s) {
        auto& cam = add_camera(s);
        cam.set_projection_matrix(cam.projection_matrix() *
                                  glm::scale(host::Mat4(1.0f), {-1.0f, 1.0f, 1.0f}));
        add_quad(s, "Right", {1.5f, 0, 5}, 1.0f, material("unlit/color", {1, 0, 0, 1}));
    });
    const render::Picture p = frame();
    // Back faces are culled: without the swapped front-face rule the quad
    // would vanish; with it, it shows on the left.
    expect_near(at(p, 16, 32), {255, 0, 0, 255}, "mirrored to the left");
    expect_near(at(p, 48, 32), {0, 0, 0, 255}, "nothing on the right");
}

TEST_F(RenderTest, LaterCamerasDrawOverTheFirstAfterClearingDepth) {
    start([](host::Scene& s) {
        add_camera(s, "Main");
        add_quad(s, "Near", {0, 0, 2}, 1.0f, material("unlit/color", {1, 0, 0, 1}));
        auto& second = add_camera(s, "Second");
        // The second camera stands behind the quad's plane, so it sees the
        // far wall in front of everything the first one drew.
        second.object().transform().local_position = {0, 0, 3};
        add_quad(s, "Far", {0, 0, 8}, 1.0f, material("unlit/color", {0, 0, 1, 1}));
    });
    const render::Picture p = frame();
    expect_near(at(p, 32, 32), {0, 0, 255, 255}, "second camera's view on top");
}

TEST_F(RenderTest, TheCameraImageCoversTheBackground) {
    start([](host::Scene& s) { add_camera(s); });
    // 4 × 2: left half red, right half green; covering crops the sides.
    std::vector<std::uint8_t> rgb;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            rgb.insert(rgb.end(),
                       {std::uint8_t(x < 2 ? 255 : 0), std::uint8_t(x < 2 ? 0 : 255), 0});
    renderer->set_camera_image(4, 2, rgb);
    const render::Picture p = frame();
    expect_near(at(p, 4, 32), {255, 0, 0, 255}, "left");
    expect_near(at(p, 60, 32), {0, 255, 0, 255}, "right");
    // A buffer of the wrong length is refused with a logged error.
    renderer->set_camera_image(4, 2, std::span(rgb).first(5));
    const render::Picture cleared = frame();
    expect_near(at(cleared, 4, 32), {0, 0, 0, 255}, "refused image not shown");
    ASSERT_EQ(rt.errors().size(), 1u);
    EXPECT_NE(rt.errors()[0].find("camera image"), std::string::npos);
}

TEST_F(RenderTest, NoGlObjectsAreCreatedAfterTheFirstFrame) {
    start([](host::Scene& s) {
        add_camera(s).object().add_component<host::CameraGlitch>();
        add_quad(s, "A", {-1, 0, 5}, 1.0f, material("unlit/color", {1, 0, 0, 1}));
        add_quad(s, "B", {1, 0, 5}, 1.0f, material("transparent/fade", {1, 1, 1, 0.5f}, 3000));
        auto& canvas = s.create_root("Canvas");
        canvas.add_component<host::Canvas>();
        auto& label = canvas.create_child("Label");
        label.add_component<host::Text>().text = "0";
        label.add_component<host::Image>();
    });
    frame();
    const std::size_t after_first = renderer->gl_objects_created();
    for (int i = 1; i < 30; ++i) {
        rt.at("Canvas/Label").get_component<host::Text>()->text = std::to_string(i * 7);
        frame();
    }
    EXPECT_EQ(renderer->gl_objects_created(), after_first);
}

}  // namespace
