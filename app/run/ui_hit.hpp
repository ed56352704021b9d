#pragma once
// What a pointer at a picture pixel lands on, laid out as the renderer lays
// out the UI (render/ui_layout.hpp). Of the active objects whose rect holds the point and that have
// an enabled Button or DragSurface, the one drawn last (the topmost) is hit; other UI does not
// catch the pointer.

#include <glm/vec2.hpp>

#include "host/scene.hpp"
#include "host/ui.hpp"
#include "render/ui_layout.hpp"

namespace app {

struct UiHit {
    host::Button* button = nullptr;
    host::DragSurface* surface = nullptr;
};

// `pixel` from the picture's bottom-left corner.
UiHit hit_ui(const host::Scene& scene, glm::vec2 pixel, const render::UiScreen& screen);

}  // namespace app
