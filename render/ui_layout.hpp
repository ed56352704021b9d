#pragma once
// Where UI rects land in output pixels. The renderer draws with it, the
// window's pointer hit test finds with it and `check` measures with it, so
// what is clicked is what is drawn and what is checked.
//
// Each active top-level canvas covers the whole screen. Its unit is a
// reference pixel, scaled as its Canvas says (host/ui.hpp: Fit or Match).
// A child's rect is placed in its parent's rect (or, with `in_safe_area`, in
// the part of it inside the screen's safe area): the anchors mark a box of
// the parent, `size` (scaled) is added to that box's span, and the rect's
// pivot sits at the box's pivot point plus `anchored_position` (scaled).

#include <functional>

#include <glm/vec2.hpp>

#include "host/object.hpp"
#include "host/scene.hpp"
#include "host/ui.hpp"

namespace render {

struct ScreenRect {
    float x, y, w, h;  // output pixels, origin bottom-left
    bool holds(float px, float py) const { return px >= x && py >= y && px < x + w && py < y + h; }
};

// Screen edges a phone keeps for itself (notch, status and gesture bars),
// in output pixels.
struct SafeInsets {
    float left = 0, top = 0, right = 0, bottom = 0;
};

// The screen the UI is laid out on.
struct UiScreen {
    glm::vec2 size{720.0f, 1280.0f};       // output pixels
    glm::vec2 reference{720.0f, 1280.0f};  // for canvases that name none
    SafeInsets safe{};
};

struct CanvasFrame {
    ScreenRect screen;
    ScreenRect safe;
    float scale = 1.0f;
};

// The screen less its safe-area insets.
ScreenRect safe_rect(const UiScreen& screen);
float canvas_scale(const host::Canvas& canvas, const UiScreen& screen);
CanvasFrame canvas_frame(const host::Canvas& canvas, const UiScreen& screen);
ScreenRect layout_rect(const host::RectTransform& rt, const ScreenRect& parent,
                       const CanvasFrame& frame);

// Visits the objects of every active, enabled top-level canvas depth-first
// in child order (parents before children: the drawing order), with their
// rects. An object is entered only when `shown` says so of it (and, for a
// canvas, of its ancestors); the default is whether it is active in the
// hierarchy.
using UiVisitor = std::function<void(host::Object&, const ScreenRect&, const CanvasFrame&)>;
using UiShown = std::function<bool(const host::Object&)>;
void walk_ui(const host::Scene& scene, const UiScreen& screen, const UiVisitor& visit,
             const UiShown& shown = {});

}  // namespace render
