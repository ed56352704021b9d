#pragma once
// Where a UI rect lands in output pixels: anchored at its parent's centre,
// its position and size scaled from the canvas's reference resolution. The
// renderer draws with it and the window's pointer hit test finds with it,
// so what is clicked is what is drawn.

#include "host/ui.hpp"

namespace render {

struct ScreenRect {
    float x, y, w, h;  // output pixels, origin bottom-left
    bool holds(float px, float py) const { return px >= x && py >= y && px < x + w && py < y + h; }
};

inline ScreenRect layout_rect(const host::RectTransform& rt, const ScreenRect& parent,
                              float scale) {
    const float cx = parent.x + parent.w * 0.5f + rt.anchored_position.x * scale;
    const float cy = parent.y + parent.h * 0.5f + rt.anchored_position.y * scale;
    return {cx - rt.size.x * scale * 0.5f, cy - rt.size.y * scale * 0.5f, rt.size.x * scale,
            rt.size.y * scale};
}

}  // namespace render
