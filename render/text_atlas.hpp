#pragma once
// Label glyphs rasterised with FreeType (DejaVu Sans: Latin and Cyrillic)
// into one single-channel atlas texture, each glyph once per pixel size.
// The atlas is made with the first label; later glyphs are written into it,
// so text adds no GL objects after that.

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
    std::set<char32_t> reported_missing_;
};

}  // namespace render
