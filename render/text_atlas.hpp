#pragma once
// Label glyphs rasterised with FreeType (DejaVu Sans: Latin and Cyrillic)
// into one single-channel atlas texture, each glyph once per pixel size.
// The atlas is made with the first label; later glyphs are written into it,
// so text adds no GL objects after that. Measuring (advances and line
// metrics) needs no GL context, so `check` can measure labels.

#include <GLES3/gl3.h>

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace render {

struct PlacedGlyph {
    float x0, y0, x1, y1;  // pixels from the pen origin, y up
    float u0, v0, u1, v1;  // atlas coordinates
};

struct LineMetrics {
    float ascent = 0, descent = 0;  // pixels above and below the baseline
    float line_height = 0;          // baseline to baseline
};

struct TextLayout {
    std::vector<PlacedGlyph> glyphs;
    float width = 0;  // advance of the whole line, pixels
    float ascent = 0, descent = 0;
};

// UTF-8 to code points; a malformed sequence becomes U+FFFD.
std::vector<char32_t> decode_utf8(std::string_view text);

class TextAtlas {
public:
    using Reporter = std::function<void(const std::string&)>;
    TextAtlas(std::string font_path, Reporter report);
    ~TextAtlas();
    TextAtlas(const TextAtlas&) = delete;
    TextAtlas& operator=(const TextAtlas&) = delete;

    // One line; a code point the font lacks is reported once and skipped
    // (FT_Load_Char would give the empty "missing" glyph without a word).
    TextLayout layout(std::string_view utf8, int pixel_size);
    TextLayout layout(std::u32string_view codes, int pixel_size);
    // The pen advance of one code point (0 for one the font lacks).
    float advance(char32_t code, int pixel_size);
    LineMetrics line_metrics(int pixel_size);
    GLuint texture() const { return texture_; }
    bool ready() const { return face_ != nullptr; }
    std::size_t objects_created() const { return texture_ != 0 ? 1 : 0; }

    static constexpr int kSize = 1024;

private:
    struct Glyph {
        PlacedGlyph box{};
        float advance = 0;
        bool present = false;
    };
    const Glyph& glyph(char32_t code, int pixel_size);
    bool place(int w, int h, int& x, int& y);

    Reporter report_;
    void* library_ = nullptr;  // FT_Library
    void* face_ = nullptr;     // FT_Face
    GLuint texture_ = 0;
    int shelf_x_ = 1, shelf_y_ = 1, shelf_h_ = 0;
    std::map<std::pair<char32_t, int>, Glyph> glyphs_;
    std::map<std::pair<char32_t, int>, float> advances_;
    std::set<char32_t> reported_missing_;
};

}  // namespace render
