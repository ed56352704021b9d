#pragma once
// Switching the camera's glitch effect (the host's CameraGlitch on a camera
// object) through its enabled flag. Both components look the effect up on
// the camera object each time they switch it.
//
// EffectGlitchAR flashes once per activation: activated in frame f (60 fps),
// the effect goes on in f + 120 (2 s) and off in f + 150 (0.5 s later);
// a deactivation switches it off and ends the flash.
//
// OnOffCamGlitch holds the effect by its counter `x` in every frame hook
// (1 off, 2 on, 3 or more wraps to 1 without touching it). A press
// (`SwitchCamGlitch`) in frame p raises `x`: with x = 1 before it the hook of
// p switches the effect on, `OOP` resets x in the routine phase of p + 30
// (0.5 s), after that frame's hook, so the effect is off from p + 31.

#include "host/host.hpp"

namespace targets {

class EffectGlitchAR final : public host::Component {
public:
    host::ObjectRef AR_Cam;

    static void describe(host::Fields<EffectGlitchAR>& f);

private:
    void on_enable() override;
    void on_disable() override;

    host::Routine GlithcEffectOn();

    host::RoutineId flash_{};
};

class OnOffCamGlitch final : public host::Component {
public:
    host::ObjectRef Cam;
    std::int32_t x = 1;

    static void describe(host::Fields<OnOffCamGlitch>& f);

    void SwitchCamGlitch();

private:
    void update() override;

    host::Routine OOP();
};

}  // namespace targets
