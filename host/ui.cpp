#include "host/ui.hpp"

#include <cmath>

#include "host/object.hpp"
#include "host/registry.hpp"
#include "host/runtime.hpp"

namespace host {

template <>
struct EnumNames<FillMethod> {
    static constexpr std::pair<std::string_view, FillMethod> values[] = {
        {"Horizontal", FillMethod::Horizontal}, {"Vertical", FillMethod::Vertical},
        {"Radial90", FillMethod::Radial90},     {"Radial180", FillMethod::Radial180},
        {"Radial360", FillMethod::Radial360},
    };
};

float Image::clamp_fill(float v) {
    if (std::isnan(v)) return 0.0f;
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

void Image::describe(Fields<Image>& f) {
    f.field("sprite", &Image::sprite)
        .field("color", &Image::color)
        .field("fillMethod", &Image::fillMethod)
        .field("fillAmount", &Image::fillAmount_);
    f.needs_canvas_above();
}

void Text::describe(Fields<Text>& f) {
    f.field("text", &Text::text).field("color", &Text::color).field("fontSize", &Text::fontSize);
    f.needs_canvas_above();
}

void RawImage::describe(Fields<RawImage>& f) {
    f.field("texture", &RawImage::texture)
        .field("material", &RawImage::material)
        .field("color", &RawImage::color);
    f.needs_canvas_above();
}

bool Button::click() {
    if (!active_and_enabled() || !interactable) return false;
    // Each binding runs as the target's own dispatch: one failing target does
    // not keep the others from running.
    for (std::size_t i = 0; i < onClick.size(); ++i) {
        const OperationBinding& b = onClick[i];
        Component* target = b.target.get();
        if (target == nullptr) {
            Runtime::of(*this).report_failure(*this, "onClick",
                                              "missing reference: the bound component is gone");
            continue;
        }
        call_operation(*target, b.operation);
    }
    return true;
}

void Button::describe(Fields<Button>& f) {
    f.field("onClick", &Button::onClick).field("interactable", &Button::interactable);
    f.needs_canvas_above();
}

void DragSurface::describe(Fields<DragSurface>& f) {
    f.needs_canvas_above();
}

}  // namespace host
