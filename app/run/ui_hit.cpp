#include "app/run/ui_hit.hpp"

#include <algorithm>
#include <vector>

#include "render/ui_layout.hpp"

namespace app {

namespace {

using Rect = render::ScreenRect;

void visit(host::Object& object, const Rect& parent, float scale, bool is_root, glm::vec2 p,
           UiHit& hit) {
    if (!object.active_in_hierarchy()) return;
    const Rect r = is_root ? parent : render::layout_rect(object.rect(), parent, scale);
    if (r.holds(p.x, p.y)) {
        auto* button = object.get_component<host::Button>();
        auto* surface = object.get_component<host::DragSurface>();
        if (button != nullptr && button->active_and_enabled()) hit = {button, nullptr};
        if (surface != nullptr && surface->active_and_enabled()) hit = {nullptr, surface};
    }
    for (std::size_t i = 0; i < object.child_count(); ++i)
        visit(object.child(i), r, scale, false, p, hit);
}

}  // namespace

UiHit hit_ui(const host::Scene& scene, glm::vec2 pixel, glm::vec2 picture,
             glm::vec2 reference_resolution) {
    std::vector<host::Canvas*> canvases;
    scene.find_components(canvases, false);
    const float scale =
        std::min(picture.x / reference_resolution.x, picture.y / reference_resolution.y);
    UiHit hit;
    for (host::Canvas* canvas : canvases) {
        if (!canvas->active_and_enabled()) continue;
        bool nested = false;
        for (const host::Object* p = canvas->object().parent(); p != nullptr; p = p->parent())
            if (p->get_component<host::Canvas>() != nullptr) nested = true;
        if (!nested)
            visit(canvas->object(), Rect{0, 0, picture.x, picture.y}, scale, true, pixel, hit);
    }
    return hit;
}

}  // namespace app
