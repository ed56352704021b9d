#pragma once
// A drawn picture in memory: RGBA, rows top to bottom. Header only, so a
// headless run can hand pictures on without linking the renderer.

#include <cstdint>
#include <vector>

namespace render {

struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
};

}  // namespace render
