#include "shell/splash.hpp"

#include "shell/menu_controller.hpp"

namespace shell {

namespace {

constexpr float kSplashFillSeconds = 0.6f;
constexpr double kHandOverSeconds = 2.0;
constexpr std::int32_t kLaunchScene = 0;

}  // namespace

void ImageCicle2::describe(host::Fields<ImageCicle2>& f) {
    f.field("Logo", &ImageCicle2::Logo)
        .required()
        .field("circleTime", &ImageCicle2::circleTime)
        .field("step", &ImageCicle2::step)
        .field("sceneNumber", &ImageCicle2::sceneNumber);
}

void ImageCicle2::start() {
    start_routine(LogoIE(), "LogoIE");
}

host::Routine ImageCicle2::LogoIE() {
    // Float throughout: with the defaults the counter passes 1 at the 20th
    // step (1.0000001), not the 21st. A circleTime of 0 makes the increment
    // infinite and loads at the first step; a step of 0 never loads.
    const float increment = step * (1.0f / circleTime);
    float counter = 0.0f;
    for (;;) {
        Logo->set_fill_amount(Logo->fill_amount() + increment);
        co_await host::seconds(step);
        log("111");
        counter += increment;
        if (!(counter < 1.0f)) {
            runtime().scenes().load(sceneNumber);
            co_return;
        }
    }
}

void SceneLoader::describe(host::Fields<SceneLoader>& f) {
    f.field("sceneNumber", &SceneLoader::sceneNumber);
}

void SceneLoader::start() {
    runtime().scenes().load(sceneNumber);
}

void ImageSicle::describe(host::Fields<ImageSicle>& f) {
    f.field("Logo", &ImageSicle::Logo)
        .required()  // every frame
        .field("logo_panel", &ImageSicle::logo_panel)
        .field("ServerLogo", &ImageSicle::ServerLogo)
        .field("PanelLogo", &ImageSicle::PanelLogo);
}

void ImageSicle::update() {
    Logo->set_fill_amount(Logo->fill_amount() + delta_time() / kSplashFillSeconds);
    // One hand-over per frame. On the logo panel itself the first one to
    // finish hides the panel, which stops this hook and all the others.
    if (logo_panel) start_routine(LogoIE(), "LogoIE");
}

host::Routine ImageSicle::LogoIE() {
    co_await host::seconds(kHandOverSeconds);
    ServerLogo->require_component<MainUIManager>().x = 0;
    PanelLogo->set_active(false);
}

void SpaceHelp::update() {
    if (runtime().input().held("space")) runtime().scenes().load(kLaunchScene);
}

}  // namespace shell
