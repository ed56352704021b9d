#pragma once
// The screens a build's UI must work on, for `check`'s layout check:
//   "screens": [{"size": [1080, 2340], "safeArea": [0, 110, 0, 60]}, ...]
// "size" is in pixels (portrait phones are taller than wide); "safeArea" is
// what the phone keeps for itself at the left, top, right and bottom edges
// (notch, status and gesture bars), in pixels, default none. Without
// "screens" a build is checked on the portrait phones from 9:16 to 9:19.5.

#include <vector>

#include "scenefile/json_reader.hpp"

namespace scenefile {

struct ScreenSpec {
    int width = 0, height = 0;
    float safe_left = 0, safe_top = 0, safe_right = 0, safe_bottom = 0;
};

// 720x1280 (9:16), 1080x2160 (9:18) and 1080x2340 (9:19.5) with a
// status bar and a gesture bar.
std::vector<ScreenSpec> default_screens();

// Reads build.json's "screens" at `j`; a bad entry is reported and left out.
std::vector<ScreenSpec> read_screens(const JsonReader& r, JsonView j);

}  // namespace scenefile
