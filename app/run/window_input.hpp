#pragma once
// The window's events as the runtime's input: a press on a Button under the
// pointer clicks it, a press on a DragSurface begins its drag and the
// pointer's movement while held is the drag (picture pixels, y up), Space
// is the held "space" key, and O shows or hides the overlay. Events are
// queued as they come (while the window polls) and delivered in the input
// phase of the next frame, before its every-frame hooks.

#include <functional>
#include <vector>

#include <glm/vec2.hpp>

#include "host/runtime.hpp"
#include "host/ui.hpp"
#include "render/ui_layout.hpp"
#include "render/window_context.hpp"

namespace app {

class WindowInput {
public:
    // The screen as the renderer lays the UI out on it: the drawn
    // picture's size, the canvases' reference resolution and the insets.
    explicit WindowInput(const render::UiScreen& screen) : screen_(screen) {}

    void event(const render::WindowEvent& e);
    // The runtime the events go to from now on (a reload brings a new one);
    // its input source is this input's delivery.
    void attach(host::Runtime& runtime);
    // Before `runtime` goes: no events go to it any more.
    void detach_from(host::Runtime& runtime);
    bool overlay() const { return overlay_; }

private:
    void deliver();
    void press(glm::vec2 p);

    render::UiScreen screen_;
    host::Runtime* runtime_ = nullptr;
    std::vector<std::function<void(host::Runtime&)>> queued_;
    host::Ref<host::DragSurface> dragging_;
    bool pointer_down_ = false;
    glm::vec2 last_{0.0f}, drag_delta_{0.0f};
    bool overlay_ = true;  // the frame rate and the tracker's state
};

}  // namespace app
