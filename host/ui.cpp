/*
 * Describes the UI components to the registry and holds the little behaviour they have here:
 * clamping a fill and running a button's click. The describe functions bind content names to
 * members. Canvas alone does not ask for a canvas above it, being the root of its layer. A click
 * checks the button once, then resolves and dispatches its bindings one after another.
 */
#include "host/ui.hpp"

#include <cmath>

#include "host/object.hpp"
#include "host/registry.hpp"
#include "host/runtime.hpp"

namespace host {

template <>
struct EnumNames<FillMethod> {
    // Texts and enumerators are paired by hand: a new FillMethod needs a row here, and nothing in
    // the table itself notices a missing one.
    static constexpr std::pair<std::string_view, FillMethod> values[] = {
        {"Horizontal", FillMethod::Horizontal}, {"Vertical", FillMethod::Vertical},
        {"Radial90", FillMethod::Radial90},     {"Radial180", FillMethod::Radial180},
        {"Radial360", FillMethod::Radial360},
    };
};

template <>
struct EnumNames<CanvasScale> {
    static constexpr std::pair<std::string_view, CanvasScale> values[] = {
        {"Fit", CanvasScale::Fit},
        {"Match", CanvasScale::Match},
    };
};

void Canvas::describe(Fields<Canvas>& f) {
    f.about(
        "The root of a UI layer, drawn over the camera picture: UI components (Image, "
        "Text, RawImage, Button, DragSurface) work only on its object or below it; their "
        "rects are in pixels.");
    // With the reference 720 x 1280 on a 1440 x 1280 screen the ratios are 2 and 1: Fit takes 1,
    // while Match at 0.5 gives the square root of 2, about 1.41, where a plain average would give
    // 1.5.
    f.field("referenceResolution", &Canvas::referenceResolution,
            "The screen the UI was authored for, in reference pixels; 0 0 takes the "
            "renderer's (720 x 1280).")
        .field("scaleMode", &Canvas::scaleMode,
               "Fit: a reference pixel is the smaller of width / reference width and height / "
               "reference height; Match: a blend of the two by match.")
        .field("match", &Canvas::match,
               "For Match: 0 follows the width, 1 the height, a logarithmic blend between.");
}

float Image::clamp_fill(float v) {
    // NaN compares false with both bounds, so without this test it would fall through the line
    // below and be returned unchanged. Of other values, -0.2 gives 0, 1.5 gives 1 and 0.4 stays.
    if (std::isnan(v)) return 0.0f;
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

void Image::describe(Fields<Image>& f) {
    f.about(
        "A UI image: a rectangle of its object's rect, drawn with a texture and a tint, "
        "of which only a part may be filled (logos that fill up, lines that grow). "
        "Disabling the component hides it while its object stays active.");
    // fillAmount_ is bound as the raw member, not through set_fill_amount; fill_amount() clamps on
    // read as well, so a 1.5 stored directly still reads as 1.
    f.field("sprite", &Image::sprite, "The texture drawn; none draws a plain rectangle.")
        .field("color", &Image::color,
               "Tint multiplied with the texture (red, green, blue, alpha; 0 to 1 each).")
        .field("fillMethod", &Image::fillMethod,
               "How a partial fill is drawn: Horizontal from the left, Vertical from the bottom, "
               "or a clockwise sweep: Radial90 about the bottom-left corner, Radial180 about "
               "the bottom centre, Radial360 about the centre from the top.")
        .field("fillAmount", &Image::fillAmount_,
               "The part drawn, 0 (nothing) to 1 (all); every write is clamped to 0..1.");
    f.field("preserveAspect", &Image::preserveAspect,
            "Draws the sprite as large as fits in the rect at its own aspect, centred.");
    f.needs_canvas_above();
}

void Text::describe(Fields<Text>& f) {
    f.about(
        "A UI text label, drawn centred in its object's rect. Behaviours that count letters "
        "count UTF-16 units, so a Cyrillic letter is one.");
    f.field("text", &Text::text, "The text shown (UTF-8).")
        .field("color", &Text::color,
               "Text colour; each channel is clamped to 0..1 when drawn, so the 255s that "
               "fades write show as 1.")
        .field("fontSize", &Text::fontSize, "Font size in pixels.");
    f.field("wrap", &Text::wrap,
            "Breaks lines at spaces to fit the rect's width; a newline always breaks.");
    f.needs_canvas_above();
}

void RawImage::describe(Fields<RawImage>& f) {
    f.about(
        "A UI image drawn through a replaceable material (a framed picture whose look "
        "changes): the material's shader draws the texture over the object's rect.");
    f.field("texture", &RawImage::texture, "The texture drawn.")
        .field("material", &RawImage::material,
               "The material drawn with: the shared material itself, not a copy (GlitchFix and "
               "ChangeColorVE replace it); none draws the texture plainly.")
        .field("color", &RawImage::color, "Tint (red, green, blue, alpha; 0 to 1 each).");
    f.needs_canvas_above();
}

bool Button::click() {
    // Checked once, before the first binding: an operation that disables the button midway does
    // not stop the ones after it.
    if (!active_and_enabled() || !interactable) return false;
    // Each binding runs as the target's own dispatch: one failing target does
    // not keep the others from running.
    for (std::size_t i = 0; i < onClick.size(); ++i) {
        const OperationBinding& b = onClick[i];
        // Looked up right before its own dispatch; a target that is gone is reported against the
        // button and skipped, and the next binding still runs.
        Component* target = b.target.get();
        if (target == nullptr) {
            Runtime::of(*this).report_failure(*this, "onClick",
                                              "missing reference: the bound component is gone");
            continue;
        }
        call_operation(*target, b.operation);
    }
    // True means the click was accepted, not that something succeeded: an empty list, or one whose
    // targets are all gone, also ends here.
    return true;
}

void Button::describe(Fields<Button>& f) {
    f.about(
        "A UI button: a click on its rect runs the bound public operations, in order. "
        "Inactive or disabled buttons take no clicks.");
    f.field("onClick", &Button::onClick,
            "The operations run on a click, each as {\"object\": path, \"call\": "
            "\"Component.Operation\"}; one that fails does not keep the others from running.")
        .field("interactable", &Button::interactable, "When clear, clicks are ignored.");
    f.needs_canvas_above();
}

void DragSurface::describe(Fields<DragSurface>& f) {
    f.about(
        "A UI rect that takes pointer drags starting on it and passes them on as events, "
        "to a component on the same object (the drag-controlled machine).");
    // drag carries steps, not a running total: a listener that wants the distance adds them up, so
    // 3 and then 5 pixels make 8.
    f.event("begin_drag", &DragSurface::begin_drag,
            "Once per drag, when the pressed pointer has moved past the drag threshold; "
            "carries the movement so far in pixels (x right, y up).")
        .event("drag", &DragSurface::drag,
               "Once per frame in which the dragged pointer moved; carries the movement since "
               "the last drag event in pixels (x right, y up).");
    f.needs_canvas_above();
}

}  // namespace host
