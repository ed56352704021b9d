// The UI layer: anchored rects, fills by method, enabled flags, raw
// images with their material, labels and their clamped colours.

#include "tests/render/render_fixture.hpp"

namespace {

using namespace render_testing;

// `filled` means full red at that pixel, and otherwise the black background.
struct Probe {
    int x, y;  // picture pixel, y from the top
    bool filled;
};

// clang-format off
struct FillCase {
    const char* name;
    host::FillMethod method;
    float fill;
    std::vector<Probe> probes;
};
// The probes fix where each fill starts and which way it grows. Horizontal grows from the left and
// vertical from the bottom. Radial 360 starts at the top and runs clockwise, so a quarter covers
// the top right and a half covers the right side. Radial 180 covers the left side first, and
// radial 90 the top left corner before the bottom right. The "full" probes lie on both sides of
// the top centre, where the sweep begins and ends, so a seam there would show.
const FillCase kFillCases[] = {
    {.name = "horizontal half",  .method = host::FillMethod::Horizontal, .fill = 0.5f,  .probes = {{10, 32, true}, {54, 32, false}}},
    {.name = "vertical half",    .method = host::FillMethod::Vertical,   .fill = 0.5f,  .probes = {{32, 54, true}, {32, 10, false}}},
    {.name = "radial 360 half",  .method = host::FillMethod::Radial360,  .fill = 0.5f,  .probes = {{54, 32, true}, {10, 32, false}}},
    {.name = "radial 360 quart", .method = host::FillMethod::Radial360,  .fill = 0.25f, .probes = {{50, 14, true}, {50, 50, false}}},
    {.name = "radial 180 half",  .method = host::FillMethod::Radial180,  .fill = 0.5f,  .probes = {{10, 40, true}, {54, 40, false}}},
    {.name = "radial 90 half",   .method = host::FillMethod::Radial90,   .fill = 0.5f,  .probes = {{10, 10, true}, {54, 54, false}}},
    {.name = "empty",            .method = host::FillMethod::Horizontal, .fill = 0.0f,  .probes = {{2, 32, false}}},
    {.name = "full",             .method = host::FillMethod::Radial360,  .fill = 1.0f,  .probes = {{31, 2, true}, {33, 2, true}}},
};
// clang-format on

// A camera, a canvas and on it a 64 x 64 object, the size of the picture.
host::Object& add_ui_object(host::Scene& s, const char* name) {
    // The camera is added here, so a test using this helper must not add its own.
    add_camera(s);
    auto& canvas = s.create_root("Canvas");
    canvas.add_component<host::Canvas>();
    auto& o = canvas.create_child(name);
    // The fixture's default reference is also 64 × 64, which makes one canvas unit one pixel and
    // lets the object cover the whole picture.
    o.rect().size = {64, 64};
    return o;
}

// Each case calls `start` again, which loads its scene and makes a new renderer, while the GL
// context from `SetUp` is kept. The trace names the case in a failure message.
TEST_F(RenderTest, ImagesFillByTheirMethod) {
    for (const FillCase& c : kFillCases) {
        SCOPED_TRACE(c.name);
        start([&](host::Scene& s) {
            auto& o = add_ui_object(s, "Image");
            auto& image = o.add_component<host::Image>();
            image.fillMethod = c.method;
            image.set_fill_amount(c.fill);
        });
        const render::Picture p = frame();
        for (const Probe& pr : c.probes)
            EXPECT_EQ(at(p, pr.x, pr.y).r, pr.filled ? 255 : 0) << "at " << pr.x << "," << pr.y;
    }
}

// `start` sets the reference resolution equal to the picture size, which gives a scale of 1. The
// renderer is therefore replaced after `start`, and must be replaced before the first frame, to
// get a scale of 2. At scale 1 the dot would be centred on (56, 48) and would miss the first
// probe.
TEST_F(RenderTest, RectsAreAnchoredAtTheParentCentreInCanvasUnits) {
    start(
        [](host::Scene& s) {
            add_camera(s);
            auto& canvas = s.create_root("Canvas");
            canvas.add_component<host::Canvas>();
            // The panel has no image and draws nothing; it is there to shift its child, whose
            // offset counts from the panel's centre.
            auto& panel = canvas.create_child("Panel");
            panel.rect().anchored_position = {-16, 16};  // up-left of the centre
            panel.rect().size = {32, 32};
            auto& dot = panel.create_child("Dot");
            dot.rect().anchored_position = {8, 0};
            dot.rect().size = {8, 8};
            dot.add_component<host::Image>().color = {0, 1, 0, 1};
        },
        128, 128);
    // Reference 64 × 64 drawn at 128 × 128: every canvas unit is 2 pixels.
    renderer = std::make_unique<render::FrameRenderer>(
        demo_content(),
        render::RenderOptions{.width = 128, .height = 128, .reference_resolution = {64, 64}},
        [](const std::string&) {});
    const render::Picture p = frame();
    // Dot centre: (−16 + 8, 16) units from the centre → pixel (64 − 16, 64 − 32).
    EXPECT_EQ(at(p, 48, 32).g, 255);
    // The dot is 8 units wide, so it reaches 8 pixels from its centre, and a probe 10 pixels away
    // falls just outside.
    EXPECT_EQ(at(p, 48 + 10, 32).g, 0);
    EXPECT_EQ(at(p, 48, 32 + 10).g, 0);
}

// The object stays active and only the component's flag changes. Drawing again with the flag on
// shows that the black picture came from the flag and not from a wrong rect, and that the change
// takes effect on the next frame.
TEST_F(RenderTest, DisabledImagesOnActiveObjectsAreNotDrawn) {
    start([](host::Scene& s) {
        add_camera(s);
        auto& canvas = s.create_root("Canvas");
        canvas.add_component<host::Canvas>();
        auto& o = canvas.create_child("Image");
        o.rect().size = {64, 64};
        o.add_component<host::Image>().set_enabled(false);
    });
    EXPECT_EQ(at(frame(), 32, 32).r, 0);
    rt.at("Canvas/Image").get_component<host::Image>()->set_enabled(true);
    EXPECT_EQ(at(frame(), 32, 32).r, 255);
}

// The material is set between two frames of the same scene, so the renderer has to read it anew
// when drawing.
TEST_F(RenderTest, RawImagesDrawWithTheirReplaceableMaterial) {
    start([](host::Scene& s) {
        add_camera(s);
        auto& canvas = s.create_root("Canvas");
        canvas.add_component<host::Canvas>();
        auto& o = canvas.create_child("Raw");
        o.rect().size = {64, 64};
        auto& raw = o.add_component<host::RawImage>();
        raw.color = {0, 0, 1, 1};
    });
    EXPECT_EQ(at(frame(), 32, 32).b, 255);  // no material: the texture, tinted
    rt.at("Canvas/Raw").get_component<host::RawImage>()->material =
        material("unlit/color", {1, 0.5f, 0, 1});
    // The material's colour replaces the blue tint. Had the two been multiplied, the pixel would
    // be black.
    const Rgba swapped = at(frame(), 32, 32);
    EXPECT_EQ(swapped.r, 255);
    // Half of 255 is 127.5, which may round either way.
    EXPECT_NEAR(swapped.g, 128, 1);
    EXPECT_EQ(swapped.b, 0);
}

// Clamping has to come before blending. At a glyph edge with 1% coverage, an unclamped red of 255
// would already saturate while a blue of 2 stayed faint, so equal red and blue at every pixel rule
// that out.
TEST_F(RenderTest, LabelColoursAreClampedAndMissingGlyphsReportedOnce) {
    start([](host::Scene& s) {
        auto& o = add_ui_object(s, "Label");
        auto& text = o.add_component<host::Text>();
        text.text = "ЖЖ\u4E2D";  // the font has Cyrillic, not this ideograph
        text.fontSize = 40;
        text.color = {255, -3, 2, 255};  // drawn as (1, 0, 1, 1)
    });
    // This frame meets the missing glyph first; the second one draws the same text again and must
    // add no further error.
    frame();
    const render::Picture p = frame();
    // The checks in the loop also hold for an all-black picture, so the peak is kept to prove that
    // something was drawn.
    int brightest = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const Rgba c = at(p, x, y);
            EXPECT_EQ(c.g, 0);
            EXPECT_EQ(c.r, c.b);
            brightest = std::max(brightest, c.r);
        }
    EXPECT_EQ(brightest, 255);  // the Ж strokes are solid magenta
    // Stops the test unless there is exactly one error, because the next line reads the first
    // entry.
    ASSERT_EQ(rt.errors().size(), 1u);
    EXPECT_NE(rt.errors()[0].find("no glyph for U+4E2D"), std::string::npos) << rt.errors()[0];
}

// The same text is drawn twice, and its only space is the one place where it can break.
TEST_F(RenderTest, WrappingLabelsBreakIntoLinesCentredInTheirBox) {
    // Rows of the picture with ink, top to bottom, for the label wrapped or not.
    const auto inked_rows = [&](bool wrap) {
        // Loads a new scene on each call, so the wrapped label does not share a canvas with the
        // unwrapped one.
        start([&](host::Scene& s) {
            auto& o = add_ui_object(s, "Label");
            auto& text = o.add_component<host::Text>();
            text.text = "ЖЖ ЖЖ";
            text.fontSize = 20;
            text.color = {1, 1, 1, 1};
            text.wrap = wrap;
        });
        const render::Picture p = frame();
        std::vector<bool> rows(64, false);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                if (at(p, x, y).r > 128) rows[static_cast<std::size_t>(y)] = true;
        return rows;
    };
    // The range includes `from` and leaves out `to`, so 0 to 20 looks at rows 0 to 19.
    const auto any_in = [](const std::vector<bool>& rows, int from, int to) {
        return std::any_of(rows.begin() + from, rows.begin() + to, [](bool b) { return b; });
    };
    const std::vector<bool> one = inked_rows(false), two = inked_rows(true);
    // Rows 20 to 43 are left for the single line, an equal margin of 20 above and below it.
    EXPECT_FALSE(any_in(one, 0, 20));  // one line across the middle
    EXPECT_FALSE(any_in(one, 44, 64));
    EXPECT_TRUE(any_in(two, 0, 26));  // a line above the middle and one below
    EXPECT_TRUE(any_in(two, 38, 64));
    // Ink above and below alone could come from one tall line; the blank middle row shows there
    // are two.
    EXPECT_FALSE(two[32]);  // the gap between them
}

}  // namespace
