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
    f.field("AR_Cam", &EffectGlitchAR::AR_Cam).required();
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
    f.field("Cam", &OnOffCamGlitch::Cam).required().field("x", &OnOffCamGlitch::x);
    f.operation("SwitchCamGlitch", &OnOffCamGlitch::SwitchCamGlitch);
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
