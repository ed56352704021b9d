// Where rects land: anchors, pivot, stretch, safe area and canvas scaling;
// how labels break into lines.
#include <gtest/gtest.h>

#include <cmath>

#include "render/text_wrap.hpp"
#include "render/ui_layout.hpp"

namespace {

using render::CanvasFrame;
using render::ScreenRect;

// Fills a transform from positional arguments. The defaults put anchors and pivot at the centre,
// so a case spells out just what it changes. Anchors and pivot are fractions with y pointing up:
// {1, 1} is the top right corner.
host::RectTransform rect(glm::vec2 position, glm::vec2 size, glm::vec2 anchor_min = {0.5f, 0.5f},
                         glm::vec2 anchor_max = {0.5f, 0.5f}, glm::vec2 pivot = {0.5f, 0.5f},
                         bool safe = false) {
    host::RectTransform rt;
    rt.anchored_position = position;
    rt.size = size;
    rt.anchor_min = anchor_min;
    rt.anchor_max = anchor_max;
    rt.pivot = pivot;
    rt.in_safe_area = safe;
    return rt;
}

// `expected` is in screen pixels, with x and y at the rect's lower left corner, while `rt` holds
// canvas units.
struct RectCase {
    const char* name;
    host::RectTransform rt;
    ScreenRect expected;
};

// Positions and sizes are multiplied by the scale, anchors are not. For "centred" the anchor is
// (110, 220); adding (5, -5) × 2 gives (120, 210), and taking off half of 60 × 80 leaves (90,
// 170). For "bottom stretch" the anchors span 200 pixels and the size of -20 units removes 40,
// leaving a width of 160.
TEST(UiLayout, AnchorsPivotAndSizePlaceTheRectInItsParent) {
    // A 200x400 parent at (10, 20), scale 2, safe area 10 px off the top.
    const ScreenRect parent{10, 20, 200, 400};
    // The screen comes first, then the safe area, whose top is at 490, then the scale. The
    // parent's top is at 420, so the safe cases above that line's reach come out as they would
    // without the flag.
    const CanvasFrame frame{{0, 0, 300, 500}, {0, 0, 300, 490}, 2.0f};
    const RectCase cases[] = {
        {"centred", rect({5, -5}, {30, 40}), {90, 170, 60, 80}},
        {"top right corner", rect({-4, -4}, {30, 40}, {1, 1}, {1, 1}, {1, 1}), {142, 332, 60, 80}},
        {"bottom stretch", rect({0, 8}, {-20, 40}, {0, 0}, {1, 0}, {0.5f, 0}), {30, 36, 160, 80}},
        {"full stretch", rect({0, 0}, {0, 0}, {0, 0}, {1, 1}), parent},
        {"in the safe area", rect({0, 0}, {0, 0}, {0, 0}, {1, 1}, {0.5f, 0.5f}, true), parent},
        {"top, safe",
         rect({0, 0}, {20, 20}, {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, true),
         {90, 380, 40, 40}},
    };
    for (const RectCase& c : cases) {
        const ScreenRect r = render::layout_rect(c.rt, parent, frame);
        EXPECT_FLOAT_EQ(r.x, c.expected.x) << c.name;
        EXPECT_FLOAT_EQ(r.y, c.expected.y) << c.name;
        EXPECT_FLOAT_EQ(r.w, c.expected.w) << c.name;
        EXPECT_FLOAT_EQ(r.h, c.expected.h) << c.name;
    }
    // A parent reaching into the top inset: the safe child stops below it.
    const ScreenRect tall{0, 0, 300, 500};
    // The parent's top is 500 but the safe area ends at 490, so a child 20 units (40 pixels) high,
    // hung from its top edge, starts at 450.
    const host::RectTransform top = rect({0, 0}, {20, 20}, {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, true);
    EXPECT_FLOAT_EQ(render::layout_rect(top, tall, frame).y, 450.0f);
}

// With a 1280 × 720 screen and a 720 × 1280 reference the two ratios are 1.778 and 0.5625. Fit
// takes the smaller; Match goes from the width ratio at 0 to the height ratio at 1.
TEST(UiLayout, CanvasScaleFitsOrMatchesBetweenWidthAndHeight) {
    host::Canvas canvas;
    const render::UiScreen landscape{{1280, 720}, {720, 1280}, {}};
    EXPECT_FLOAT_EQ(render::canvas_scale(canvas, landscape), 0.5625f);  // Fit: the smaller
    canvas.scaleMode = host::CanvasScale::Match;
    canvas.match = 0.0f;
    EXPECT_NEAR(render::canvas_scale(canvas, landscape), 1280.0f / 720.0f, 1e-5);
    canvas.match = 1.0f;
    EXPECT_NEAR(render::canvas_scale(canvas, landscape), 0.5625f, 1e-6);
    // The square root of 1.778 × 0.5625 is 1, whereas a plain average would give about 1.17.
    canvas.match = 0.5f;  // halfway, logarithmically: the geometric mean
    EXPECT_NEAR(render::canvas_scale(canvas, landscape), 1.0f, 1e-5);
    // The canvas's own reference now replaces the screen's: 1280 / 640 and 720 / 360 are both 2.
    canvas.referenceResolution = {640, 360};
    canvas.scaleMode = host::CanvasScale::Fit;
    EXPECT_FLOAT_EQ(render::canvas_scale(canvas, landscape), 2.0f);
    // The insets of 110 at the top and 60 at the bottom take 170 off the height. As y grows
    // upwards, the bottom one becomes the rect's y.
    const render::UiScreen tall{{1080, 2340}, {720, 1280}, {0, 110, 0, 60}};
    const ScreenRect safe = render::safe_rect(tall);
    EXPECT_FLOAT_EQ(safe.y, 60.0f);
    EXPECT_FLOAT_EQ(safe.h, 2340.0f - 170.0f);
}

// A line may fill the width exactly: "hold" is 40 wide and fits in 40. A word wider than the limit
// stays whole, as "unbreakable" does at 110 against 50. A run of spaces between words shrinks to
// one, and empty text still yields one empty line.
TEST(TextWrap, BreaksAtSpacesWithinTheWidthAndAlwaysAtNewlines) {
    // A fixed advance makes a line's width ten times its length, so the limits can be worked out
    // by counting characters.
    const render::GlyphAdvance ten = [](char32_t) { return 10.0f; };
    // Without a width, only newlines break the text.
    struct Case {
        std::u32string text;
        std::optional<float> width;
        std::vector<std::u32string> lines;
    };
    const Case cases[] = {
        {U"hold the phone", std::nullopt, {U"hold the phone"}},
        {U"hold the phone", 90.0f, {U"hold the", U"phone"}},
        {U"hold the phone", 40.0f, {U"hold", U"the", U"phone"}},
        {U"unbreakable word", 50.0f, {U"unbreakable", U"word"}},
        {U"one\ntwo three", std::nullopt, {U"one", U"two three"}},
        {U"a  b", 100.0f, {U"a b"}},
        {U"", 100.0f, {U""}},
    };
    for (const Case& c : cases) {
        const auto lines = render::break_lines(c.text, c.width, ten);
        // Stops here on a mismatch, since the loop below indexes both lists by the same count.
        ASSERT_EQ(lines.size(), c.lines.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].text, c.lines[i]);
            EXPECT_FLOAT_EQ(lines[i].width, 10.0f * static_cast<float>(c.lines[i].size()));
        }
    }
}

}  // namespace
