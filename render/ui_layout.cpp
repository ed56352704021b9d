/*
 * Computes the pixel rect of each UI object by walking down from the top-level canvases. For each
 * canvas a frame is built once, holding the screen, its safe part and the scale, and is handed
 * unchanged to the whole subtree. A child's rect depends on its parent's finished rect, so the
 * walk goes parent first and passes each result down. Nothing is kept between walks.
 */
#include "render/ui_layout.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace render {

namespace {

// Rects that do not overlap give a zero size, not a negative one.
ScreenRect intersect(const ScreenRect& a, const ScreenRect& b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// Any ancestor holding a Canvas counts, whether or not that canvas is enabled.
bool nested_in_canvas(const host::Object& object) {
    for (const host::Object* p = object.parent(); p != nullptr; p = p->parent())
        if (p->get_component<host::Canvas>() != nullptr) return true;
    return false;
}

bool shown_with_ancestors(const host::Object& object, const UiShown& shown) {
    for (const host::Object* a = &object; a != nullptr; a = a->parent())
        if (!shown(*a)) return false;
    return true;
}

// A hidden object ends the walk for its whole subtree. The root takes the screen rect as it is,
// and its own RectTransform is not read.
void walk_object(host::Object& object, const ScreenRect& parent, const CanvasFrame& frame,
                 bool is_root, const UiVisitor& visit, const UiShown& shown) {
    if (shown ? !shown(object) : !object.active_in_hierarchy()) return;
    const ScreenRect r = is_root ? parent : layout_rect(object.rect(), parent, frame);
    visit(object, r, frame);
    for (std::size_t i = 0; i < object.child_count(); ++i)
        walk_object(object.child(i), r, frame, false, visit, shown);
}

}  // namespace

// Fit takes the smaller ratio, so the whole reference area stays on screen. Otherwise match runs
// from width at 0 to height at 1: ratios 2 and 1 with match 0.5 give about 1.41. A reference with
// a side that is not positive falls back to the screen's, which keeps zero out of the divisions.
float canvas_scale(const host::Canvas& canvas, const UiScreen& screen) {
    const glm::vec2 ref = canvas.referenceResolution.x > 0 && canvas.referenceResolution.y > 0
                              ? canvas.referenceResolution
                              : screen.reference;
    const float by_width = screen.size.x / ref.x, by_height = screen.size.y / ref.y;
    if (canvas.scaleMode == host::CanvasScale::Fit) return std::min(by_width, by_height);
    // Logarithmic, so that halfway between a 2x and a 0.5x ratio is 1x.
    const float t = std::isnan(canvas.match) ? 0.0f : std::clamp(canvas.match, 0.0f, 1.0f);
    return std::exp2(std::lerp(std::log2(by_width), std::log2(by_height), t));
}

ScreenRect safe_rect(const UiScreen& screen) {
    const SafeInsets& s = screen.safe;
    return intersect(
        {0, 0, screen.size.x, screen.size.y},
        {s.left, s.bottom, screen.size.x - s.left - s.right, screen.size.y - s.top - s.bottom});
}

CanvasFrame canvas_frame(const host::Canvas& canvas, const UiScreen& screen) {
    return {{0, 0, screen.size.x, screen.size.y}, safe_rect(screen), canvas_scale(canvas, screen)};
}

// Anchors are fractions of the parent and need no scale; size and anchored_position are in
// reference pixels and do. In a 720 by 1280 parent, with anchors and pivot at 0.5, size 200 by 100
// and scale 1.5, the rect is 300 by 150 with its corner at (210, 565). With anchors 0 and 1 the
// size is added to the full span, so a negative one makes a margin.
ScreenRect layout_rect(const host::RectTransform& rt, const ScreenRect& parent,
                       const CanvasFrame& frame) {
    const ScreenRect p = rt.in_safe_area ? intersect(parent, frame.safe) : parent;
    const float ax0 = p.x + p.w * rt.anchor_min.x, ax1 = p.x + p.w * rt.anchor_max.x;
    const float ay0 = p.y + p.h * rt.anchor_min.y, ay1 = p.y + p.h * rt.anchor_max.y;
    const float w = ax1 - ax0 + rt.size.x * frame.scale;
    const float h = ay1 - ay0 + rt.size.y * frame.scale;
    const float px = ax0 + (ax1 - ax0) * rt.pivot.x + rt.anchored_position.x * frame.scale;
    const float py = ay0 + (ay1 - ay0) * rt.pivot.y + rt.anchored_position.y * frame.scale;
    return {px - w * rt.pivot.x, py - h * rt.pivot.y, w, h};
}

void walk_ui(const host::Scene& scene, const UiScreen& screen, const UiVisitor& visit,
             const UiShown& shown) {
    std::vector<host::Canvas*> canvases;
    scene.find_components(canvases, static_cast<bool>(shown));
    for (host::Canvas* canvas : canvases) {
        // The walk starts at the canvas, so a filter has to be asked about the ancestors here. It
        // judges objects alone, hence the separate check that the canvas component is enabled.
        const bool on = shown ? shown_with_ancestors(canvas->object(), shown) && canvas->enabled()
                              : canvas->active_and_enabled();
        // A canvas nested in another canvas is laid out as part of its parent.
        if (!on || nested_in_canvas(canvas->object())) continue;
        const CanvasFrame frame = canvas_frame(*canvas, screen);
        walk_object(canvas->object(), frame.screen, frame, true, visit, shown);
    }
}

}  // namespace render
