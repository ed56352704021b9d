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

class Canvas final : public Component {
public:
    static void describe(Fields<Canvas>&) {}
};

enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

class Image final : public Component {
public:
    TexturePtr sprite;
    Color color{};
    FillMethod fillMethod = FillMethod::Radial360;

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
