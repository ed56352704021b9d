/*
 * Turns vertical drags on a UI surface into up and down steps of a part and its two gauges. The
 * handlers are subscribed on creation; the frame hook turns the gauges' heights into two flags,
 * and OnDrag reads those flags to refuse a direction. Since each step also moves the gauges, the
 * travel limits itself.
 */
#include "spatial/drag_machine.hpp"

#include <cmath>

namespace spatial {

namespace {

void move_up(const host::ObjectRef& o, float d) {
    o->transform().translate_local(host::Vec3{0.0f, d, 0.0f});
}

// Limits compare world height while moves follow the own up axis, so a gauge tilted by 60 degrees
// changes height by only half of each step.
float world_height(const host::ObjectRef& o) {
    return o->transform().position().y;
}

}  // namespace

void TouchController::describe(host::Fields<TouchController>& f) {
    f.about(
        "The drag-controlled machine, on a DragSurface: each mostly vertical drag event "
        "moves the moving part up or down its own up axis by 1200 x the frame time (1200 "
        "units per second while the finger moves; \"1\" is logged per upward move), within "
        "the travel that two gauge objects bound.");
    f.needs_on_object<host::DragSurface>();
    f.field("Maschine", &TouchController::Maschine,
            "The machine (maschine) as a whole; carried for the scene, not read.")
        .field("MUpDown", &TouchController::MUpDown, "The moving part (moves up and down).")
        .required()
        .field("CubeMax", &TouchController::CubeMax,
               "Upper travel gauge, moved opposite to the part; at world height 2500 or more "
               "it blocks downward moves.")
        .required()
        .field("CubeMin", &TouchController::CubeMin,
               "Lower travel gauge, moved with the part; above world height 30 it blocks "
               "upward moves.")
        .required()
        .field("yMax", &TouchController::yMax,
               "CubeMax is at 2500 or above: recomputed every frame.")
        .field("yMin", &TouchController::yMin, "CubeMin is above 30: recomputed every frame.");
}

void TouchController::on_create() {
    // The surface's events; without a drag surface on the object this fails
    // once, logged, and the machine never moves.
    host::DragSurface& surface = object().require_component<host::DragSurface>();
    begin_drag_ = surface.begin_drag.subscribe(*this, "OnBeginDrag",
                                               [this](host::Vec2 d) { OnBeginDrag(d); });
    drag_ = surface.drag.subscribe(*this, "OnDrag", [this](host::Vec2 d) { OnDrag(d); });
}

void TouchController::update() {
    const float top = world_height(CubeMax);
    if (top >= kMaxHeight) yMax = true;
    if (top < kMaxHeight) yMax = false;
    yMin = world_height(CubeMin) > kMinHeight;
}

void TouchController::OnBeginDrag(host::Vec2) {}

void TouchController::OnDrag(host::Vec2 delta) {
    if (!active_and_enabled()) return;
    if (std::abs(delta.x) > std::abs(delta.y)) return;
    // The step depends on frame time, not on drag distance: a delta.y of 1 moves as far as one of
    // 50.
    const float s = kSpeed * delta_time();
    // CubeMin rises with the part, so it limits upward travel: upright from height 0 with steps of
    // 20 it reaches 40 after two, and the next frame's flag blocks the third.
    if (delta.y > 0.0f && !yMin) {
        move_up(MUpDown, s);
        log("1");
        move_up(CubeMax, -s);
        move_up(CubeMin, s);
    } else if (delta.y < 0.0f && !yMax) {
        // Reverses the upward step with the same s for all three objects, which keeps part and
        // gauges in step.
        move_up(CubeMax, s);
        move_up(CubeMin, -s);
        move_up(MUpDown, -s);
    }
}

}  // namespace spatial
