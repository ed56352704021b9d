/*
 * Turns window events into runtime input in two steps. Events arrive while the window polls:
 * presses and Space become queued calls, and pointer movement while held is summed into one delta.
 * The runtime then calls deliver() through the source set in attach(), which runs the queue in
 * arrival order before it hands the summed drag to the surface that a queued press picked.
 */
#include "app/run/window_input.hpp"

#include "app/run/ui_hit.hpp"

namespace app {

void WindowInput::event(const render::WindowEvent& e) {
    using Kind = render::WindowEvent::Kind;
    const glm::vec2 p{e.x, e.y};
    switch (e.kind) {
        case Kind::PointerDown:
            pointer_down_ = true;
            last_ = p;
            press(p);
            break;
        case Kind::PointerUp:
            pointer_down_ = false;
            last_ = p;
            break;
        case Kind::PointerMove:
            if (pointer_down_) drag_delta_ += p - last_;
            last_ = p;
            break;
        case Kind::KeyDown:
        case Kind::KeyUp:
            if (e.key == "o" && e.kind == Kind::KeyDown) overlay_ = !overlay_;
            if (e.key != "space") break;
            queued_.emplace_back([down = e.kind == Kind::KeyDown](host::Runtime& runtime) {
                runtime.input().set_key("space", down);
            });
            break;
    }
}

void WindowInput::attach(host::Runtime& runtime) {
    if (runtime_ != nullptr) detach_from(*runtime_);
    runtime_ = &runtime;
    queued_.clear();
    dragging_ = {};
    runtime.set_input_source([this] { deliver(); });
}

void WindowInput::detach_from(host::Runtime& runtime) {
    // A reload may attach the new runtime before the old one detaches, and that late call must not
    // cut off the new one.
    if (runtime_ != &runtime) return;
    runtime.set_input_source({});
    runtime_ = nullptr;
}

void WindowInput::press(glm::vec2 p) {
    // The hit test waits for delivery, so it looks at the scene active in that frame.
    queued_.emplace_back([this, p](host::Runtime& runtime) {
        const host::Scene* scene = runtime.scenes().active();
        if (scene == nullptr) return;
        const UiHit hit = hit_ui(*scene, p, screen_);
        if (hit.button != nullptr && hit.button->interactable) hit.button->click();
        if (hit.surface != nullptr) {
            dragging_ = host::Ref<host::DragSurface>(hit.surface);
            runtime.input().begin_drag(*hit.surface, host::Vec2{0.0f, 0.0f});
        }
    });
}

void WindowInput::deliver() {
    for (auto& f : queued_)
        f(*runtime_);
    queued_.clear();
    if (host::DragSurface* s = dragging_.get(); s != nullptr && drag_delta_ != glm::vec2(0.0f))
        runtime_->input().drag(*s, host::Vec2{drag_delta_.x, drag_delta_.y});
    drag_delta_ = glm::vec2(0.0f);
    // Cleared last, so a press, move and release between two frames still drags once.
    if (!pointer_down_) dragging_ = {};
}

}  // namespace app
