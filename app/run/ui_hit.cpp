/*
 * Walks the laid-out UI in drawing order and lets each eligible object under the pixel replace the
 * previous hit, so the last one stands.
 */
#include "app/run/ui_hit.hpp"

namespace app {

UiHit hit_ui(const host::Scene& scene, glm::vec2 pixel, const render::UiScreen& screen) {
    UiHit hit;
    render::walk_ui(scene, screen,
                    [&](host::Object& object, const render::ScreenRect& r, const auto&) {
                        if (!r.holds(pixel.x, pixel.y)) return;
                        auto* button = object.get_component<host::Button>();
                        auto* surface = object.get_component<host::DragSurface>();
                        // At most one of the two pointers is set. An object with both components
                        // enabled counts as its surface, because that test comes second.
                        if (button != nullptr && button->active_and_enabled())
                            hit = {button, nullptr};
                        if (surface != nullptr && surface->active_and_enabled())
                            hit = {nullptr, surface};
                    });
    return hit;
}

}  // namespace app
