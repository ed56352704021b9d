// Reference pictures for the effects whose look matters: dissolve half-way,
// the camera glitch, the mirror camera and a UI fill with a Cyrillic label.
// Each channel may differ by kTolerance from the reference, since Mesa
// versions round differently. `make golden` rewrites the references
// (ARPRINT_UPDATE_GOLDEN=1); look at them before committing.

#include <glm/gtc/matrix_transform.hpp>

#include <cstdlib>
#include <functional>

#include "tests/render/render_fixture.hpp"

namespace {

using namespace render_testing;

// The largest difference a channel may show and still match: 8 passes, 9 is counted as off.
constexpr int kTolerance = 8;
constexpr int kSize = 96;

std::filesystem::path golden_dir() {
    return source_dir() / "tests/render/golden";
}

// Compares a picture with its reference, or replaces the reference when the update variable starts
// with '1'. The ASSERT macros return from this helper alone, so the calling test carries on with
// its remaining checks after a failure here.
void expect_golden(const render::Picture& got, const std::string& name) {
    const auto path = golden_dir() / (name + ".png");
    std::string problem;
    if (const char* update = std::getenv("ARPRINT_UPDATE_GOLDEN"); update && *update == '1') {
        // Update mode returns before any comparison, so a run in this mode says nothing about
        // whether the picture is right.
        ASSERT_TRUE(render::write_png(path, got, problem)) << problem;
        return;
    }
    render::Picture want;
    ASSERT_TRUE(render::read_png(path, want, problem)) << problem << " (run make golden)";
    // The sizes must agree before the loop, which walks the drawn picture's bytes and uses the
    // same index into the reference.
    ASSERT_EQ(want.width, got.width);
    ASSERT_EQ(want.height, got.height);
    std::size_t off = 0;
    int worst = 0;
    for (std::size_t i = 0; i < got.rgba.size(); ++i) {
        // Channels are compared as ints, so a darker pixel gives a negative difference for abs()
        // instead of wrapping round.
        const int d = std::abs(int(got.rgba[i]) - int(want.rgba[i]));
        worst = std::max(worst, d);
        if (d > kTolerance) ++off;
    }
    if (off > 0) {
        // A mismatch leaves the drawn picture in the temporary folder under a name made from the
        // reference's, so both can be opened side by side.
        const auto seen = std::filesystem::temp_directory_path() / ("arprint-" + name + ".png");
        render::write_png(seen, got, problem);
        ADD_FAILURE() << name << ": " << off << " channels differ by more than " << kTolerance
                      << " (worst " << worst << "); the picture drawn is " << seen;
    }
}

// Builds the dissolve material with everything fixed but the amount: base colour, noise texture
// from the demo content, edge width and edge colour. The reference picture depends on all of these
// values.
host::MaterialPtr dissolve_material(float amount) {
    auto m = material("dissolve", {0.2f, 0.6f, 0.9f, 1.0f});
    m->set_texture("_NoiseTex", load_texture(demo_content() / "textures/Noise.png", "Noise"));
    m->set_float("_EdgeWidth", 0.08f);
    m->set_color("_EdgeColor", {1.0f, 0.5f, 0.0f, 1.0f});
    m->set_float("_DissolveAmount", amount);
    return m;
}

// A gradient camera image, so the glitch has something to move.
std::vector<std::uint8_t> gradient(int w, int h) {
    // Red rises from left to right and green from top to bottom, while blue is a checkerboard of
    // 8-pixel squares. For w = 64 the last column gives 63 * 255 / 63 = 255. Both sizes must be at
    // least 2, or the division is by zero.
    std::vector<std::uint8_t> rgb;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            rgb.insert(rgb.end(), {std::uint8_t(x * 255 / (w - 1)), std::uint8_t(y * 255 / (h - 1)),
                                   std::uint8_t((x / 8 + y / 8) % 2 ? 200 : 40)});
    return rgb;
}

TEST_F(RenderTest, GoldenDissolveHalfWay) {
    start(
        [](host::Scene& s) {
            add_camera(s);
            add_quad(s, "Quad", {0, 0, 5}, 4.0f, dissolve_material(0.5f));
        },
        kSize, kSize);
    expect_golden(frame(), "dissolve_half");
    EXPECT_TRUE(rt.errors().empty());
}

TEST_F(RenderTest, GoldenGlitchOn) {
    start(
        [](host::Scene& s) {
            auto& g = add_camera(s).object().add_component<host::CameraGlitch>();
            g.scanLineJitter = 0.8f;
            g.verticalJump = 0.3f;
            g.horizontalShake = 0.4f;
            g.colorDrift = 0.8f;
            add_quad(s, "Quad", {0, 0, 5}, 2.0f, material("unlit/color", {1, 1, 1, 1}));
        },
        kSize, kSize);
    renderer->set_camera_image(64, 64, gradient(64, 64));
    // The glitch changes with the frame number, so the run is moved on by a fixed count to make
    // the same picture come out each time.
    rt.frames(6);
    const render::Picture p = frame();
    // Confirms that the glitch pass ran for this picture, so a glitch that was skipped is named as
    // the cause and not just seen as a mismatch.
    EXPECT_TRUE(last_stats.glitch);
    expect_golden(p, "glitch_on");
}

TEST_F(RenderTest, TheGlitchFollowsTheFrameNumberAndTheEnabledFlag) {
    host::CameraGlitch* glitch = nullptr;
    start(
        [&](host::Scene& s) {
            glitch = &add_camera(s).object().add_component<host::CameraGlitch>();
            // Starts disabled so that the first picture shows the camera image without the effect.
            // The last comparison needs that picture as its baseline.
            glitch->set_enabled(false);
        },
        kSize, kSize);
    renderer->set_camera_image(64, 64, gradient(64, 64));
    const render::Picture plain = frame();
    glitch->set_enabled(true);
    // draw() repeats the current frame while frame() moves the run on. Two draws must therefore
    // match byte for byte and the next frame must differ, which shows that the effect depends on
    // the frame number and not on a clock or a running random state.
    const render::Picture a = draw();
    const render::Picture same_frame = draw();
    const render::Picture next_frame = frame();
    glitch->set_enabled(false);
    // Once disabled, the picture must return to the baseline exactly, although the frame number
    // has moved on since. Nothing of the effect may linger.
    const render::Picture off = draw();
    EXPECT_NE(a.rgba, plain.rgba);
    EXPECT_EQ(a.rgba, same_frame.rgba);
    EXPECT_NE(a.rgba, next_frame.rgba);
    EXPECT_EQ(off.rgba, plain.rgba);
}

TEST_F(RenderTest, GoldenMirrorFlip) {
    start(
        [](host::Scene& s) {
            auto& cam = add_camera(s);
            // The scale is multiplied on the right, so x is negated before the projection is
            // applied. Mirroring also reverses the winding of each triangle on screen, and culling
            // that ignored this would drop the quads.
            cam.set_projection_matrix(cam.projection_matrix() *
                                      glm::scale(host::Mat4(1.0f), {-1.0f, 1.0f, 1.0f}));
            // An L of two quads and a textured one: mirrored, the L faces left.
            add_quad(s, "Stem", {1.0f, 0.0f, 5}, 0.6f, material("unlit/color", {1, 0.3f, 0.2f, 1}));
            add_quad(s, "Foot", {1.6f, -0.6f, 5}, 0.6f,
                     material("unlit/color", {1, 0.8f, 0.2f, 1}));
            auto tex = material("unlit/texture", {1, 1, 1, 1});
            tex->set_main_texture(load_texture(demo_content() / "textures/Fx2_Flip1.png", "Flip1"));
            add_quad(s, "Picture", {-1.2f, 0.8f, 5}, 1.0f, tex);
        },
        kSize, kSize);
    expect_golden(frame(), "mirror_flip");
}

TEST_F(RenderTest, GoldenUiFillHalfWithACyrillicLabel) {
    start(
        [](host::Scene& s) {
            auto& cam = add_camera(s);
            cam.backgroundColor = {0.1f, 0.1f, 0.15f, 1.0f};
            auto& canvas = s.create_root("Canvas");
            canvas.add_component<host::Canvas>();
            auto& logo = canvas.create_child("Logo");
            // With centred pivots the logo spans y from 12 - 28 = -16 to 40 and the label from -34
            // - 10 = -44 to -24, so the two do not overlap.
            logo.rect().anchored_position = {0, 12};
            logo.rect().size = {56, 56};
            auto& image = logo.add_component<host::Image>();
            image.color = {0.95f, 0.8f, 0.2f, 1.0f};
            image.set_fill_amount(0.5f);
            auto& label = canvas.create_child("Label");
            label.rect().anchored_position = {0, -34};
            label.rect().size = {96, 20};
            auto& text = label.add_component<host::Text>();
            // Six letters stored as twelve bytes of UTF-8. Drawing them needs decoding to code
            // points and glyphs beyond ASCII; a byte-by-byte reading would show twelve wrong
            // characters.
            text.text = "Привет";
            text.fontSize = 16;
            text.color = {1, 1, 255, 1};
        },
        kSize, kSize);
    expect_golden(frame(), "ui_fill_cyrillic");
    EXPECT_TRUE(rt.errors().empty());
}

}  // namespace
