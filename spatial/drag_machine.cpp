#include "spatial/drag_machine.hpp"

#include <cmath>

namespace spatial {

namespace {

void move_up(const host::ObjectRef& o, float d) {
    o->transform().translate_local(host::Vec3{0.0f, d, 0.0f});
}

float world_height(const host::ObjectRef& o) {
    return o->transform().position().y;
}

}  // namespace

void TouchController::describe(host::Fields<TouchController>& f) {
    f.field("Maschine", &TouchController::Maschine)
        .field("MUpDown", &TouchController::MUpDown)
        .required()
        .field("CubeMax", &TouchController::CubeMax)
        .required()
        .field("CubeMin", &TouchController::CubeMin)
        .required()
        .field("yMax", &TouchController::yMax)
        .field("yMin", &TouchController::yMin);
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
    const float s = kSpeed * delta_time();
    if (delta.y > 0.0f && !yMin) {
        move_up(MUpDown, s);
        log("1");
        move_up(CubeMax, -s);
        move_up(CubeMin, s);
    } else if (delta.y < 0.0f && !yMax) {
        move_up(CubeMax, s);
        move_up(CubeMin, -s);
        move_up(MUpDown, -s);
    }
}

}  // namespace spatial
