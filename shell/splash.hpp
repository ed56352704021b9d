#pragma once
// From launch to the onboarding: the timed splash loader, the plain scene
// loader, the main scene's splash fill that hands over to the menu
// controller, and the restart key.

#include <cstdint>

#include "host/host.hpp"

namespace shell {

// Fills `Logo` in steps of `step` seconds and loads `sceneNumber` once its
// own counter (not the image's fill) is full.
class ImageCicle2 final : public host::Component {
public:
    host::Ref<host::Image> Logo;
    float circleTime = 2.0f;
    float step = 0.1f;
    std::int32_t sceneNumber = 1;

    static void describe(host::Fields<ImageCicle2>& f);

private:
    void start() override;
    host::Routine LogoIE();
};

// Loads `sceneNumber` as soon as it starts.
class SceneLoader final : public host::Component {
public:
    std::int32_t sceneNumber = 1;

    static void describe(host::Fields<SceneLoader>& f);

private:
    void start() override;
};

// Grows `Logo` every frame and, while `logo_panel` is set, starts a hand-over
// every frame: 2 s later it sets the onboarding step of the MainUIManager on
// `ServerLogo` to 0 and hides `PanelLogo`.
class ImageSicle final : public host::Component {
public:
    host::Ref<host::Image> Logo;
    bool logo_panel = false;
    host::ObjectRef ServerLogo;
    host::ObjectRef PanelLogo;

    static void describe(host::Fields<ImageSicle>& f);

private:
    void update() override;
    host::Routine LogoIE();
};

// Requests the launch scene on every frame the Space key is held.
class SpaceHelp final : public host::Component {
public:
    static void describe(host::Fields<SpaceHelp>& f);

private:
    void update() override;
};

}  // namespace shell
