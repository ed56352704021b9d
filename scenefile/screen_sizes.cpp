/*
 * Checks screen entries read from JSON and turns them into pixel sizes with insets, or supplies
 * three portrait sizes. read_screens passes each array element to read_screen, which validates the
 * size first because the insets are then measured against it. One bad entry does not stop the rest
 * from being read.
 */
#include "scenefile/screen_sizes.hpp"

namespace scenefile {

namespace {

// Larger than any phone or tablet; keeps the check's arithmetic small.
constexpr float kMaxScreenSide = 16384.0f;

std::optional<ScreenSpec> read_screen(const JsonReader& r, JsonView j, const std::string& p) {
    if (!r.is_object(j, p, "a screen {\"size\": [w,h]}")) return std::nullopt;
    r.known_keys(j, p, "a screen", {"size", "safeArea"});
    if (!j.contains("size")) {
        r.error(p, "expected a screen with \"size\" [w,h] in pixels, found none");
        return std::nullopt;
    }
    const auto size = r.floats<2>(j.find("size"), p + "/size", "a size [w,h] in pixels");
    if (!size) return std::nullopt;
    const auto [w, h] = *size;
    // Negating the whole test also refuses NaN. It must come before the casts below, which drop
    // any fraction (720.5 becomes 720).
    if (!(w >= 1 && h >= 1 && w <= kMaxScreenSide && h <= kMaxScreenSide)) {
        r.mismatch(j.find("size"), p + "/size", "a size [w,h] of 1 to 16384 pixels each");
        return std::nullopt;
    }
    ScreenSpec s{static_cast<int>(w), static_cast<int>(h)};
    if (j.contains("safeArea")) {
        const auto safe = r.floats<4>(j.find("safeArea"), p + "/safeArea",
                                      "insets [left,top,right,bottom] in pixels");
        if (!safe) return std::nullopt;
        const auto [left, top, right, bottom] = *safe;
        // The sums must stay strictly below the size: on 1080x2340, top 110 and bottom 60 leave
        // 2170 pixels, while 1170 each would leave none and is refused.
        if (!(left >= 0 && top >= 0 && right >= 0 && bottom >= 0 && left + right < w &&
              top + bottom < h)) {
            r.mismatch(j.find("safeArea"), p + "/safeArea",
                       "insets of 0 or more that leave some of the screen");
            return std::nullopt;
        }
        s.safe_left = left;
        s.safe_top = top;
        s.safe_right = right;
        s.safe_bottom = bottom;
    }
    return s;
}

}  // namespace

std::vector<ScreenSpec> default_screens() {
    return {{720, 1280}, {1080, 2160, 0, 72, 0, 48}, {1080, 2340, 0, 110, 0, 60}};
}

std::vector<ScreenSpec> read_screens(const JsonReader& r, JsonView j) {
    std::vector<ScreenSpec> out;
    if (!r.is_array(j, "/screens", "an array of screens")) return out;
    std::size_t i = 0;
    // The index counts refused entries too: when entry 0 is bad, the next is still reported as
    // /screens/1.
    for (const JsonView screen : j.elements())
        if (auto s = read_screen(r, screen, child_pointer("/screens", i++))) out.push_back(*s);
    return out;
}

}  // namespace scenefile
