#include "targets/camera_glitch_switch.hpp"

#include <limits>

namespace targets {

namespace {

// A camera object without the effect, or an unset reference, fails the step.
void switch_glitch(const host::ObjectRef& camera, bool on) {
    camera->require_component<host::CameraGlitch>().set_enabled(on);
}

}  // namespace

void EffectGlitchAR::describe(host::Fields<EffectGlitchAR>& f) {
    f.about(
        "Camera glitch flash: 2 s after each activation of its object it switches the "
        "CameraGlitch on AR_Cam on, and 0.5 s later off again. Deactivation switches it off "
        "and ends the flash; as the LostFound camera-effects object it flashes once per "
        "found.");
    f.field("AR_Cam", &EffectGlitchAR::AR_Cam,
            "The AR camera object carrying the CameraGlitch to switch (looked up at each "
            "switch).")
        .carrying<host::CameraGlitch>()
        .required();
}

void EffectGlitchAR::on_enable() {
    flash_ = start_routine(GlithcEffectOn(), "GlithcEffectOn");
}

void EffectGlitchAR::on_disable() {
    switch_glitch(AR_Cam, false);
    // Needed when only the component is disabled: the host stops routines
    // by itself only when the object goes inactive.
    stop_routine(flash_);
}

host::Routine EffectGlitchAR::GlithcEffectOn() {
    co_await host::seconds(2.0f);
    switch_glitch(AR_Cam, true);
    co_await host::seconds(0.5f);
    switch_glitch(AR_Cam, false);
}

void OnOffCamGlitch::describe(host::Fields<OnOffCamGlitch>& f) {
    f.about(
        "Camera glitch switch: holds the CameraGlitch on Cam off (or on) by rewriting it "
        "every frame from the counter x; a button calling SwitchCamGlitch gives one glitch "
        "pulse of about 0.5 s.");
    f.field("Cam", &OnOffCamGlitch::Cam,
            "The camera object carrying the CameraGlitch (looked up every frame).")
        .carrying<host::CameraGlitch>()
        .required()
        .field("x", &OnOffCamGlitch::x,
               "Switch counter, applied every frame: 1 holds the effect off, 2 on, 3 or more "
               "wraps to 1 (effect untouched that frame); below 1 leaves the effect alone.");
    f.operation("SwitchCamGlitch", &OnOffCamGlitch::SwitchCamGlitch,
                "One pulse: x + 1 (1 becomes 2, so the effect is held on), and x back to 1 after "
                "0.5 s. A second press during a pulse ends it early.");
}

void OnOffCamGlitch::update() {
    // x is read afresh before each test.
    if (x == 1) switch_glitch(Cam, false);
    if (x == 2) switch_glitch(Cam, true);
    if (x >= 3) x = 1;
}

void OnOffCamGlitch::SwitchCamGlitch() {
    // Saturates instead of overflowing: any value from 3 on acts alike.
    if (x < std::numeric_limits<std::int32_t>::max()) ++x;
    start_routine(OOP(), "OOP");
}

host::Routine OnOffCamGlitch::OOP() {
    co_await host::seconds(0.5f);
    x = 1;
}

}  // namespace targets
