/*
 * Splits label text into lines and measures the block they form. Text is cut at newlines first,
 * then each paragraph is filled word by word using advances supplied by the caller, so the
 * breaking itself knows nothing of fonts. The label step supplies the atlas's advances at the
 * scaled, rounded pixel size, which keeps widths in output pixels like the rect they are compared
 * with.
 */
#include "render/text_wrap.hpp"

#include <algorithm>
#include <cmath>

namespace render {

namespace {

float width_of(std::u32string_view s, const GlyphAdvance& advance) {
    float w = 0;
    for (char32_t c : s)
        w += advance(c);
    return w;
}

// One paragraph (no "\n"), greedily filled word by word.
void break_paragraph(std::u32string_view para, std::optional<float> max_width,
                     const GlyphAdvance& advance, std::vector<TextLine>& out) {
    // Without a width the paragraph keeps its spaces exactly; the wrapping path below drops
    // leading and trailing ones and joins words with one.
    if (!max_width) {
        out.push_back({std::u32string(para), width_of(para, advance)});
        return;
    }
    const float space = advance(U' ');
    TextLine line;
    bool empty = true;
    std::size_t at = 0;
    while (at <= para.size()) {
        std::size_t end = para.find(U' ', at);
        if (end == std::u32string_view::npos) end = para.size();
        const std::u32string_view word = para.substr(at, end - at);
        at = end + 1;
        if (word.empty()) continue;
        const float w = width_of(word, advance);
        // With a limit of 100, a space of 10 and three words of 40, the second word fits at 90 and
        // the third would reach 140, so it starts a new line. The first word on a line is not
        // tested, which lets an overlong one run over.
        if (!empty && line.width + space + w > *max_width) {
            out.push_back(std::move(line));
            line = TextLine{};
            empty = true;
        }
        if (!empty) {
            line.text += U' ';
            line.width += space;
        }
        line.text += word;
        line.width += w;
        empty = false;
    }
    // Pushed even when empty, so a blank paragraph keeps its line and break_lines returns at least
    // one.
    out.push_back(std::move(line));
}

}  // namespace

std::vector<TextLine> break_lines(std::u32string_view text, std::optional<float> max_width,
                                  const GlyphAdvance& advance) {
    std::vector<TextLine> out;
    std::size_t at = 0;
    for (;;) {
        const std::size_t end = text.find(U'\n', at);
        break_paragraph(text.substr(at, end == std::u32string_view::npos ? std::u32string_view::npos
                                                                         : end - at),
                        max_width, advance, out);
        if (end == std::u32string_view::npos) break;
        at = end + 1;
    }
    return out;
}

LabelBlock lay_out_label(TextAtlas& atlas, const host::Text& text, float rect_width, float scale) {
    LabelBlock b;
    const float size = text.fontSize * scale;
    // Written as a negation so that a NaN size is refused as well.
    if (text.text.empty() || !(size >= 1.0f) || size > 512.0f) return b;
    b.pixel_size = static_cast<int>(std::lround(size));
    const std::vector<char32_t> codes = decode_utf8(text.text);
    b.lines = break_lines(std::u32string_view(codes.data(), codes.size()),
                          text.wrap ? std::optional<float>(rect_width) : std::nullopt,
                          [&](char32_t c) { return atlas.advance(c, b.pixel_size); });
    b.metrics = atlas.line_metrics(b.pixel_size);
    for (const TextLine& l : b.lines)
        b.width = std::max(b.width, l.width);
    // Three lines with line height 20, ascent 15 and descent 4 give 2 * 20 + 19 = 59. The
    // subtraction cannot wrap, as there is at least one line here.
    b.height = static_cast<float>(b.lines.size() - 1) * b.metrics.line_height + b.metrics.ascent +
               b.metrics.descent;
    return b;
}

}  // namespace render
