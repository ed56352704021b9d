#pragma once
// Breaking a label into lines. "\n" always ends a line; with a width, a line
// also breaks at the last space that keeps it within the width. A word wider
// than the width keeps a line of its own (and runs over).

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/ui.hpp"
#include "render/text_atlas.hpp"

namespace render {

struct TextLine {
    std::u32string text;
    float width = 0;  // pixels, the sum of the advances
};

using GlyphAdvance = std::function<float(char32_t)>;

std::vector<TextLine> break_lines(std::u32string_view text, std::optional<float> max_width,
                                  const GlyphAdvance& advance);

// A label as drawn: its lines (wrapped to `rect_width` when the label
// wraps), the font's line metrics and the block's extent, centred in its
// rect both ways. Empty when the pixel size is below 1 or above 512.
struct LabelBlock {
    int pixel_size = 0;
    std::vector<TextLine> lines;
    LineMetrics metrics;
    float width = 0, height = 0;
};

LabelBlock lay_out_label(TextAtlas& atlas, const host::Text& text, float rect_width, float scale);

}  // namespace render
