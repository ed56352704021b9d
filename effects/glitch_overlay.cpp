/*
 * Flickers a UI from a per-frame hook that draws an index into `x` and launches overlapping
 * routines, while a routine from the start hook delays two images. The panel routines share `x`
 * instead of keeping their own copy, so each draw also steers earlier ones. `time_` decides each
 * frame whether another image swap begins or the object goes inactive.
 */
#include "effects/glitch_overlay.hpp"

#include <string>

namespace effects {
namespace {

constexpr int kFirstImagePanel = 0;
constexpr int kLastImagePanel = 5;
constexpr float kFullFill = 1.0f;
constexpr float kFullFillLowered = 0.8f;
constexpr float kEmptyFillRaised = 0.2f;

}  // namespace

void GlitchEffect::describe(host::Fields<GlitchEffect>& f) {
    f.about(
        "The glitch overlay, a UI flicker: every frame it shows one of six panels at random "
        "(0.3 s later the panel drawn then is hidden) and swaps Img1 for Img2 for up to "
        "3 s; after time_ seconds it switches its own object off. The run time is never "
        "restored, so later showings last one frame.");
    f.field("Img1", &GlitchEffect::Img1,
            "First image: hidden while an image swap runs, back from about 3 s.")
        .required()
        .field("Img2", &GlitchEffect::Img2,
               "Second image: shown while a swap runs (up to about 3 s).")
        .required()
        .field("time_", &GlitchEffect::time_,
               "Seconds of run time left, lowered every frame; at 0 the overlay switches its "
               "object off. Never raised again.")
        .positive()
        .field("GlichPanel", &GlitchEffect::GlichPanel,
               "The glitch (glich) panels: exactly six used, entries 0 and 5 carrying an Image "
               "(off for the first second, then drawn at fill Z_fill).")
        .min_length(static_cast<std::size_t>(kPanelCount))
        .field("x", &GlitchEffect::x, "The panel drawn this frame, 0 to 5, at random.")
        .field("Z_fill", &GlitchEffect::Z_fill,
               "Fill of the images of panels 0 and 5, every frame; 0 becomes 0.2 and 1 becomes "
               "0.8 in the first frame, other values stay.");
}

// With four entries, index 4 throws rather than reading past the end; a negative index is refused
// before the unsigned cast.
host::Object& GlitchEffect::panel(std::int32_t index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= GlichPanel.size())
        throw host::MissingReference("GlichPanel has " + std::to_string(GlichPanel.size()) +
                                     " entries, no index " + std::to_string(index));
    return *GlichPanel[static_cast<std::size_t>(index)];
}

host::Image& GlitchEffect::panel_image(std::int32_t index) const {
    return panel(index).require_component<host::Image>();
}

void GlitchEffect::start() {
    // Only the image components: the panel objects keep their active flags.
    panel_image(kFirstImagePanel).set_enabled(false);
    // A list too short for index 5 throws here, so `Dfdf` is not started and panel 0's image is
    // left disabled.
    panel_image(kLastImagePanel).set_enabled(false);
    start_routine(Dfdf(), "Dfdf");
}

void GlitchEffect::update() {
    // Exact comparisons: neither 0.8 nor 0.2 meets either test again.
    if (Z_fill == kFullFill) {
        Z_fill = kFullFillLowered;
    } else if (Z_fill == 0.0f) {
        Z_fill = kEmptyFillRaised;
    }
    x = runtime().random().range(0, kPanelCount);
    // Must follow the draw: the routine runs up to its wait inside this call, showing panel `x` at
    // once.
    start_routine(GlitchPanelIE(), "GlitchPanelIE");
    // Lowered before both tests, so the frame that spends the time begins no new swap.
    time_ -= delta_time();
    if (run_time_left()) start_routine(Glitch(), "Glitch");
    // Stops every flash and swap still waiting; the fills below still run.
    if (!run_time_left()) object().set_active(false);
    panel_image(kFirstImagePanel).set_fill_amount(Z_fill);
    panel_image(kLastImagePanel).set_fill_amount(Z_fill);
}

host::Routine GlitchEffect::Dfdf() {
    co_await host::seconds(1.0);
    panel_image(kFirstImagePanel).set_enabled(true);
    panel_image(kLastImagePanel).set_enabled(true);
}

// At 60 fps, drawing 2 in frame f and 5 in f + 18 hides 5 when the first wait ends; panel 2 stays
// on until a wait ends while `x` is 2.
host::Routine GlitchEffect::GlitchPanelIE() {
    panel(x).set_active(true);
    co_await host::seconds(0.3);
    // `x` as it reads now: the panel drawn in this later frame.
    panel(x).set_active(false);
}

host::Routine GlitchEffect::Glitch() {
    Img1->set_active(false);
    Img2->set_active(true);
    co_await host::seconds(3.0);
    // Runs overlap: at 60 fps the one from frame f gets here in f + 180, after that frame's hook
    // hid `Img1` again, so the frame ends with `Img1` shown.
    Img1->set_active(true);
    Img2->set_active(false);
}

}  // namespace effects
