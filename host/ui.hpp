#pragma once
// UI components: canvas, images with fill, text labels, raw images, buttons
// and drag surfaces.

#include <string>
#include <vector>

#include "host/assets.hpp"
#include "host/component.hpp"
#include "host/event.hpp"
#include "host/fwd.hpp"
#include "host/math.hpp"
#include "host/registry.hpp"  // OperationBinding: a vector of it needs the complete type

namespace host {

// How a canvas turns reference pixels into screen pixels. `Fit` scales by
// the smaller of width / reference width and height / reference height, so
// the whole reference area shows; `Match` blends the two ratios
// logarithmically by `match` (0 follows the width, 1 the height).
enum class CanvasScale { Fit, Match };

class Canvas final : public Component {
public:
    Vec2 referenceResolution{0.0f};  // zero: the renderer's reference (720 x 1280)
    CanvasScale scaleMode = CanvasScale::Fit;
    float match = 0.0f;

    static void describe(Fields<Canvas>& f);
};

enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

class Image final : public Component {
public:
    TexturePtr sprite;
    Color color{};
    FillMethod fillMethod = FillMethod::Radial360;
    // Draws the sprite as large as fits in the rect at its own aspect, centred.
    bool preserveAspect = false;

    // Fills are clamped to 0..1 on write and on read (an authored 1.5 reads
    // as 1), and NaN becomes 0, so a fill is never NaN.
    float fill_amount() const { return clamp_fill(fillAmount_); }
    void set_fill_amount(float v) { fillAmount_ = clamp_fill(v); }
    static float clamp_fill(float v);

    static void describe(Fields<Image>& f);

private:
    float fillAmount_ = 1.0f;
};

class Text final : public Component {
public:
    std::string text;  // UTF-8
    Color color{0.0f, 0.0f, 0.0f, 1.0f};
    float fontSize = 24.0f;
    // Breaks lines at spaces to fit the rect's width; "\n" always breaks.
    bool wrap = false;

    static void describe(Fields<Text>& f);
};

class RawImage final : public Component {
public:
    TexturePtr texture;
    MaterialPtr material;  // replaceable; null draws the texture plainly
    Color color{};

    static void describe(Fields<RawImage>& f);
};

class Button final : public Component {
public:
    std::vector<OperationBinding> onClick;
    bool interactable = true;

    // Runs every bound operation in order, each as its own dispatch.
    // Returns false when the button cannot be pressed (inactive, disabled).
    bool click();

    static void describe(Fields<Button>& f);
};

// Receives drags in pixels from the UI layer; the input layer
// (Input::begin_drag, Input::drag) raises them.
class DragSurface final : public Component {
public:
    Event<Input, Vec2> begin_drag;
    Event<Input, Vec2> drag;

    static void describe(Fields<DragSurface>& f);
};

}  // namespace host
