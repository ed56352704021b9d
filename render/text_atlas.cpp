/*
 * Turns UTF-8 text into positioned glyph quads backed by a texture that fills up as new characters
 * appear. Layout decodes the text, asks the glyph cache for each code point and moves a pen by the
 * advances; a cache miss rasterises the glyph, finds room for it on a shelf and uploads it.
 * Measuring uses a second cache that holds advances alone and makes no GL calls. Both paths share
 * one FreeType face, whose pixel size is set again before a load because the last caller may have
 * left another.
 */
#include "render/text_atlas.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <vector>

#include "render/gl_texture.hpp"

namespace render {

namespace {

FT_Face as_face(void* f) {
    return static_cast<FT_Face>(f);
}

std::string code_name(char32_t c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(c));
    return buf;
}

}  // namespace

// The lead byte tells how many continuation bytes follow, and each of those shifts in six more
// bits. E2 82 AC starts as 2, becomes 0x82 and then 0x20AC, the euro sign.
std::vector<char32_t> decode_utf8(std::string_view text) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        int extra = b < 0x80           ? 0
                    : (b >> 5) == 0x6  ? 1
                    : (b >> 4) == 0xE  ? 2
                    : (b >> 3) == 0x1E ? 3
                                       : -1;
        // The sequence must end inside the text, or the loop below would read past it. Just one
        // byte is skipped after a bad lead, so decoding resumes at the next valid one; a cut-off
        // E2 82 gives two U+FFFD.
        if (extra < 0 ||
            i + static_cast<std::size_t>(extra) >= text.size() + (extra == 0 ? 1 : 0)) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        const char32_t lead = b;
        // The shifted mask strips the length marker: 0x1F, 0x0F or 0x07 for one, two or three
        // continuation bytes.
        char32_t c = extra == 0 ? lead : (lead & (0x3Fu >> extra));
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const auto n = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((n & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            c = (c << 6) | (n & 0x3Fu);
        }
        if (!ok || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(c);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

// A failure leaves face_ null, and layout and measuring then return empty or zero results.
// library_ is stored before the font is opened, so the destructor frees it even when the font
// fails.
TextAtlas::TextAtlas(std::string font_path, Reporter report) : report_(std::move(report)) {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) {
        report_("render: FreeType could not start; labels are not drawn");
        return;
    }
    library_ = lib;
    FT_Face face = nullptr;
    if (FT_New_Face(lib, font_path.c_str(), 0, &face) != 0) {
        report_("render: font " + font_path +
                ": expected a readable font (fonts-dejavu-core), found none; labels are not drawn");
        return;
    }
    face_ = face;
}

// Needs the GL context current once the texture exists. The face goes before the library, because
// FT_Done_FreeType also frees the faces it still owns and face_ would dangle.
TextAtlas::~TextAtlas() {
    if (texture_ != 0) glDeleteTextures(1, &texture_);
    if (face_ != nullptr) FT_Done_Face(as_face(face_));
    if (library_ != nullptr) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

// Packs left to right on a shelf as tall as its tallest glyph. The spare texel between glyphs
// keeps linear filtering from picking up a neighbour. A first glyph of 20 by 12 lands at (1, 1)
// and moves shelf_x_ to 22; if nothing taller joins it, the next shelf starts at y 14.
bool TextAtlas::place(int w, int h, int& x, int& y) {
    if (shelf_x_ + w + 1 > kSize) {
        shelf_x_ = 1;
        shelf_y_ += shelf_h_ + 1;
        shelf_h_ = 0;
    }
    if (shelf_y_ + h + 1 > kSize || w + 2 > kSize) return false;
    x = shelf_x_;
    y = shelf_y_;
    shelf_x_ += w + 1;
    if (h > shelf_h_) shelf_h_ = h;
    return true;
}

// Callers must have checked face_ and the size. Failures are cached too, with present false, so
// they are not tried again at that size. The returned reference survives later insertions because
// std::map does not move its nodes.
const TextAtlas::Glyph& TextAtlas::glyph(char32_t code, int pixel_size) {
    const auto key = std::make_pair(code, pixel_size);
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
    Glyph g;
    FT_Face face = as_face(face_);
    const FT_UInt index = FT_Get_Char_Index(face, code);
    if (index == 0) {
        if (reported_missing_.insert(code).second)
            report_("render: the label font has no glyph for " + code_name(code) + "; skipped");
        return glyphs_.emplace(key, g).first->second;
    }
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixel_size));
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER) != 0)
        return glyphs_.emplace(key, g).first->second;
    const FT_GlyphSlot slot = face->glyph;
    const int w = static_cast<int>(slot->bitmap.width), h = static_cast<int>(slot->bitmap.rows);
    g.present = true;
    // FreeType counts advances in 1/64 pixel, so 704 means 11 pixels.
    g.advance = static_cast<float>(slot->advance.x) / 64.0f;
    int x = 0, y = 0;
    // A space has an advance but no bitmap: it stays present with an empty box, and layout moves
    // the pen without adding a quad.
    if (w > 0 && h > 0) {
        if (texture_ == 0) {
            glGenTextures(1, &texture_);
            glBindTexture(GL_TEXTURE_2D, texture_);
            std::vector<unsigned char> zero(static_cast<std::size_t>(kSize) * kSize, 0);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kSize, kSize, 0, GL_RED, GL_UNSIGNED_BYTE,
                         zero.data());
            set_texture_sampling(GL_LINEAR, GL_CLAMP_TO_EDGE);
        }
        if (!place(w, h, x, y)) {
            report_("render: the label atlas is full; " + code_name(code) + " skipped");
            g.present = false;
            return glyphs_.emplace(key, g).first->second;
        }
        // Rows of the bitmap one by one: its pitch may exceed its width.
        glBindTexture(GL_TEXTURE_2D, texture_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        for (int row = 0; row < h; ++row)
            glTexSubImage2D(GL_TEXTURE_2D, 0, x, y + row, w, 1, GL_RED, GL_UNSIGNED_BYTE,
                            slot->bitmap.buffer + row * slot->bitmap.pitch);
        // bitmap_top counts up from the baseline while atlas rows run down, so the lower edge gets
        // the larger v. A 10 by 12 bitmap with left 1 and top 12, placed at (1, 1), spans x 1 to
        // 11 and y 0 to 12, with v0 13/1024 and v1 1/1024.
        const float left = static_cast<float>(slot->bitmap_left);
        const float top = static_cast<float>(slot->bitmap_top);
        const float s = static_cast<float>(kSize);
        // Atlas row y holds the glyph's top row.
        g.box = {left,
                 top - static_cast<float>(h),
                 left + static_cast<float>(w),
                 top,
                 static_cast<float>(x) / s,
                 static_cast<float>(y + h) / s,
                 static_cast<float>(x + w) / s,
                 static_cast<float>(y) / s};
    }
    return glyphs_.emplace(key, g).first->second;
}

TextLayout TextAtlas::layout(std::string_view utf8, int pixel_size) {
    const std::vector<char32_t> codes = decode_utf8(utf8);
    return layout(std::u32string_view(codes.data(), codes.size()), pixel_size);
}

TextLayout TextAtlas::layout(std::u32string_view codes, int pixel_size) {
    TextLayout out;
    if (face_ == nullptr || pixel_size <= 0) return out;
    const LineMetrics m = line_metrics(pixel_size);
    out.ascent = m.ascent;
    out.descent = m.descent;
    float pen = 0;
    for (char32_t c : codes) {
        const Glyph& g = glyph(c, pixel_size);
        if (!g.present) continue;
        if (g.box.x1 > g.box.x0) {
            PlacedGlyph p = g.box;
            p.x0 += pen;
            p.x1 += pen;
            out.glyphs.push_back(p);
        }
        pen += g.advance;
    }
    out.width = pen;
    return out;
}

// Tries the rasterised glyph first, then the advance cache, and on a miss loads the outline
// without rendering it. A missing glyph's zero is cached without a report, which is left to
// layout.
float TextAtlas::advance(char32_t code, int pixel_size) {
    if (face_ == nullptr || pixel_size <= 0) return 0;
    const auto key = std::make_pair(code, pixel_size);
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second.advance;
    if (auto it = advances_.find(key); it != advances_.end()) return it->second;
    FT_Face face = as_face(face_);
    const FT_UInt index = FT_Get_Char_Index(face, code);
    float a = 0;
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixel_size));
    if (index != 0 && FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) == 0)
        a = static_cast<float>(face->glyph->advance.x) / 64.0f;
    return advances_.emplace(key, a).first->second;
}

// FreeType's descender is negative below the baseline; flipping its sign lets callers add ascent
// and descent to get a height.
LineMetrics TextAtlas::line_metrics(int pixel_size) {
    if (face_ == nullptr || pixel_size <= 0) return {};
    FT_Face face = as_face(face_);
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixel_size));
    const FT_Size_Metrics& m = face->size->metrics;
    return {static_cast<float>(m.ascender) / 64.0f, static_cast<float>(-m.descender) / 64.0f,
            static_cast<float>(m.height) / 64.0f};
}

}  // namespace render
