/*
 * Fills a splash logo, loads scenes by build index and starts the onboarding. ImageCicle2 paces
 * itself in a routine and loads a scene when its counter is full, whereas ImageSicle fills in its
 * frame hook and leaves the waiting to LogoIE routines. The hand-over to the menu goes through
 * MainUIManager's x, which ImageSicle writes directly.
 */
#include "shell/splash.hpp"

#include "shell/menu_controller.hpp"

namespace shell {

namespace {

// A logo that starts empty is full after 0.6 s, so it stands complete for about 1.4 s before the
// hand-over at 2 s.
constexpr float kSplashFillSeconds = 0.6f;
constexpr double kHandOverSeconds = 2.0;
constexpr std::int32_t kLaunchScene = 0;

}  // namespace

void ImageCicle2::describe(host::Fields<ImageCicle2>& f) {
    f.about(
        "The timed splash loader of the launch scene: from its start it fills Logo in "
        "steps (logging \"111\" at each) and loads scene sceneNumber once its own counter "
        "is full, about circleTime seconds later.");
    f.field("Logo", &ImageCicle2::Logo,
            "The logo image whose fill grows by step / circleTime per step.")
        .required()
        .field("circleTime", &ImageCicle2::circleTime,
               "Seconds for one full fill; the scene loads after about that long.")
        .positive()
        .field("step", &ImageCicle2::step,
               "Seconds between two fill steps (0: a step every frame, and never a load).")
        .positive()
        .field("sceneNumber", &ImageCicle2::sceneNumber,
               "Build index of the scene loaded when the fill is complete.");
}

void ImageCicle2::start() {
    start_routine(LogoIE(), "LogoIE");
}

host::Routine ImageCicle2::LogoIE() {
    // Float throughout: with the defaults the counter passes 1 at the 20th
    // step (1.0000001), not the 21st. A circleTime of 0 makes the increment
    // infinite and loads at the first step; a step of 0 never loads.
    const float increment = step * (1.0f / circleTime);
    // Counts from 0 whatever fill the image was authored with, so the load time does not depend on
    // the image.
    float counter = 0.0f;
    for (;;) {
        // The fill grows before the wait, so the image runs one step ahead of the counter: with
        // the defaults an empty logo shows 0.05 at once and is full at about 1.9 s, while the load
        // comes at about 2 s.
        Logo->set_fill_amount(Logo->fill_amount() + increment);
        co_await host::seconds(step);
        log("111");
        counter += increment;
        // The negated test also ends the loop on a NaN counter, which step and circleTime both 0
        // produce (0 times infinity).
        if (!(counter < 1.0f)) {
            runtime().scenes().load(sceneNumber);
            // Ends the routine after one load request; looping on would request the scene again
            // after each further step.
            co_return;
        }
    }
}

void SceneLoader::describe(host::Fields<SceneLoader>& f) {
    f.about("The plain scene loader: loads scene sceneNumber as soon as it starts.");
    f.field("sceneNumber", &SceneLoader::sceneNumber, "Build index of the scene loaded.");
}

void SceneLoader::start() {
    runtime().scenes().load(sceneNumber);
}

void ImageSicle::describe(host::Fields<ImageSicle>& f) {
    f.about(
        "The splash fill of the main scene's logo panel: fills Logo (full after 0.6 s) "
        "and, 2 s after the panel appears, sets the MainUIManager's x to 0 and hides the "
        "panel, which starts the onboarding. Place it on the panel or below it, so the "
        "hand-over happens once.");
    f.field("Logo", &ImageSicle::Logo,
            "The logo image, filled by frame time / 0.6 every frame.")
        .required()  // every frame
        .field("logo_panel", &ImageSicle::logo_panel,
               "Is the logo panel: when set, hands over 2 s later (a hand-over is started "
               "every frame); when clear, only fills and x stays -1.")
        .field("ServerLogo", &ImageSicle::ServerLogo,
               "The object carrying the MainUIManager whose onboarding step is set to 0.")
        .carrying<MainUIManager>()
        .field("PanelLogo", &ImageSicle::PanelLogo, "The logo panel, hidden at the hand-over.");
}

void ImageSicle::update() {
    Logo->set_fill_amount(Logo->fill_amount() + delta_time() / kSplashFillSeconds);
    // One hand-over per frame. On the logo panel itself the first one to
    // finish hides the panel, which stops this hook and all the others.
    if (logo_panel) start_routine(LogoIE(), "LogoIE");
}

host::Routine ImageSicle::LogoIE() {
    co_await host::seconds(kHandOverSeconds);
    // Comes before the hiding: if ServerLogo has no MainUIManager the routine fails here and the
    // panel stays visible.
    ServerLogo->require_component<MainUIManager>().x = 0;
    PanelLogo->set_active(false);
}

void SpaceHelp::describe(host::Fields<SpaceHelp>& f) {
    f.about(
        "The restart key: loads the launch scene (build index 0) in every frame the Space "
        "key is held.");
}

void SpaceHelp::update() {
    if (runtime().input().held("space")) runtime().scenes().load(kLaunchScene);
}

}  // namespace shell
