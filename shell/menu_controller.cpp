/*
 * Runs the onboarding, the sound switch, the menu panels and the outside links of the main scene.
 * Two integers carry most of the state: button operations move `x` (the step) and `zzz` (the
 * sound), and update() turns them into panel, tracking and volume changes every frame. Skipping
 * the onboarding and opening or closing the settings also change tracking and panels at once.
 * start() gathers the reactions that AllObjsFalse() later forces lost. A second, independent
 * component shows and hides one info panel.
 */
#include "shell/menu_controller.hpp"

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "host/wrapping.hpp"

namespace shell {

namespace {

// Why a support address cannot be put after "mailto:" as it stands, or null.
// Headers and further recipients (`?subject=...`, `a@b,c@d`) are the
// author's to add, and `check` shows them; what is refused is what no
// address holds and what could split the opener's one argument.
const char* refusal_of_mail_address(std::string_view address) {
    for (const char c : address) {
        // Plain char may be signed, and then a byte such as 0xC3 would be negative, fall below
        // 0x20 and be refused as a control character. The cast keeps bytes from 0x80 up
        // acceptable.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) return "it holds a control character or a line break";
        if (c == ' ') return "it holds a space";
    }
    return nullptr;
}

// The tracking state an onboarding step forces; steps without one leave it alone.
std::optional<bool> tracking_at_step(std::int32_t step) {
    switch (step) {
        case 1:
            return true;
        case 2:
            return false;
        case 5:
            return true;
        // Steps 3 and 4 come here and keep the pause that step 2 made. Answering false instead
        // would switch tracking off again in every frame spent on those steps.
        default:
            return std::nullopt;
    }
}

// Serves as a step number, as the index of the scanning panel in PanelsMenu and, in Skiip(), as
// the count of the panels before it. The three uses have to stay equal.
constexpr std::int32_t kScanningStep = 5;
// The first value past the last step: from here on update() leaves the panels and tracking alone.
// Higher values, such as the 7 that closing the settings gives, act the same.
constexpr std::int32_t kOnboardingDone = 6;

}  // namespace

void MainUIManager::describe(host::Fields<MainUIManager>& f) {
    f.about(
        "The onboarding and menu controller, one per main scene: shows the onboarding "
        "panel of step x every frame, switches AR tracking around the onboarding and the "
        "settings, keeps the sound on or off, opens the settings, about and rules panels "
        "and the terms, support and store links.");
    f.field("PanelsMenu", &MainUIManager::PanelsMenu,
            "Exactly six onboarding panels: entries 0 to 4 are the onboarding screens, entry 5 "
            "the scanning panel that stays up after the onboarding. With fewer, each step that "
            "needs a missing entry fails.")
        .min_length(6)
        .field("PanelSettings", &MainUIManager::PanelSettings,
               "The settings panel, opened by Settrings_A and closed by Settrings_F.")
        .field("PanelRules", &MainUIManager::PanelRules,
               "The rules panel (PanelRules_A, PaneRules_F).")
        .field("PanelAbout", &MainUIManager::PanelAbout,
               "The about panel (PanelAbout_A, PanelAbout_F).")
        // Shown or hidden every frame while the sound state is 1 or 2 (default 1).
        .field("SoundOnIMG", &MainUIManager::SoundOnIMG,
               "The icon shown while the sound is on (hidden while off).")
        .required()
        .field("SoundOffIMG", &MainUIManager::SoundOffIMG,
               "The icon shown while the sound is off (hidden while on).")
        .required()
        .field("x", &MainUIManager::x,
               "The onboarding step: -1 not started (leave it so: the splash sets 0), 0 to 5 "
               "the panel shown, 6 or more done. Step 1 enables tracking, 2 pauses it, 5 "
               "enables it and moves to 6 at once.")
        .field("ARCam", &MainUIManager::ARCam,
               "The AR camera object; its TrackingBehaviour is enabled and disabled (looked "
               "up at each use).")
        .carrying<host::TrackingBehaviour>()
        .field("zzz", &MainUIManager::zzz,
               "The sound state: 1 on (master volume 1), 2 off (volume 0), 3 or more wraps "
               "to 1 the next frame, 0 or less does nothing.")
        .field("termsUrl", &MainUIManager::termsUrl,
               "The terms page address, opened unchanged by OpenTerms.")
        .field("supportEmail", &MainUIManager::supportEmail,
               "The support e-mail address; SendSupport opens \"mailto:\" followed by it "
               "(check shows any headers or further recipients it adds).")
        .mail_address()
        .field("LostF_", &MainUIManager::LostF_,
               "Lost-found reactions: every LostFound on an active object when the controller "
               "starts (filled then, authored values replaced), forced lost by AllObjsFalse.");
    f.operation("PlusP", &MainUIManager::PlusP,
                "Plus one: the next button of the onboarding panels (x + 1).")
        .operation("Skiip", &MainUIManager::Skiip,
                   "Skip the onboarding: tracking on, panels 0 to 4 hidden, panel 5 shown, x "
                   "6.")
        .operation("OpenTutorial", &MainUIManager::OpenTutorial,
                   "Restart the onboarding: every reaction forced lost, tracking off, x 0.")
        .operation("Settrings_A", &MainUIManager::Settrings_A,
                   "Open the settings (A: activate): tracking off, every reaction forced "
                   "lost, PanelSettings shown.")
        .operation("Settrings_F", &MainUIManager::Settrings_F,
                   "Close the settings (F: false): tracking on, PanelSettings hidden, x + 1.")
        .operation("PanelAbout_A", &MainUIManager::PanelAbout_A, "Show the about panel.")
        .operation("PanelAbout_F", &MainUIManager::PanelAbout_F, "Hide the about panel.")
        .operation("PanelRules_A", &MainUIManager::PanelRules_A, "Show the rules panel.")
        .operation("PaneRules_F", &MainUIManager::PaneRules_F, "Hide the rules panel.")
        .operation("SoundOn", &MainUIManager::SoundOn,
                   "zzz + 1: toggles the sound, like SoundOff (on to off; off back to on a "
                   "frame later).")
        .operation("SoundOff", &MainUIManager::SoundOff, "zzz + 1, the same as SoundOn.")
        .operation("OpenTerms", &MainUIManager::OpenTerms, "Open termsUrl.")
        .operation("SendSupport", &MainUIManager::SendSupport,
                   "Open \"mailto:\" followed by supportEmail as authored (one with a space or "
                   "a control character is refused: see docs/shell.md).")
        .operation("RateUs", &MainUIManager::RateUs,
                   "Open the app's store listing: build.json's storeBase, "
                   "\"/store/apps/details?id=\", the package id.")
        .opens_store_link()
        .operation("AllObjsFalse", &MainUIManager::AllObjsFalse,
                   "All objects false: run Lost on every reaction in LostF_, first to last.");
}

void MainUIManager::start() {
    // Collected once: reactions created or shown later are never forced lost.
    std::vector<targets::LostFound*> found;
    // The false leaves out reactions on inactive objects.
    object().scene().find_components<targets::LostFound>(found, false);
    LostF_.assign(found.begin(), found.end());
    for (host::Ref<targets::LostFound>& reaction : LostF_)
        reaction.set_field_name("LostF_");
}

// Applies the state again in every frame, changed or not. While `x` is 0 to 4, a panel of the
// current step that something else switched is put back in the next frame.
void MainUIManager::update() {
    apply_onboarding_step();
    apply_sound_state();
}

void MainUIManager::apply_onboarding_step() {
    // `x` is read afresh before each test: a hook run by a panel change may
    // move it on, and the next matching step then applies in this same frame.
    if (x == 0) {
        // OpenTutorial() can set `x` back to 0 after the onboarding is done, when entry 5 is still
        // up, so the late panels are hidden here too.
        panel(0).set_active(true);
        panel(4).set_active(false);
        panel(5).set_active(false);
    }
    // With x = 3 the third pass alone acts, unless a hook moves `x`: it leaves tracking as it is,
    // hides entry 2 and shows entry 3.
    for (std::int32_t step = 1; step <= kScanningStep; ++step) {
        if (x != step) continue;
        // The condition asks whether a value is held, not what it is: step 2 holds false and still
        // gets its call to set_tracking().
        if (const std::optional<bool> tracking = tracking_at_step(step)) set_tracking(*tracking);
        panel(static_cast<std::size_t>(step - 1)).set_active(false);
        panel(static_cast<std::size_t>(step)).set_active(true);
        // Limits step 5 to a single frame. If `x` stayed at 5, tracking would be switched on again
        // in each frame, undoing the pause that Settrings_A() makes.
        if (step == kScanningStep) x = kOnboardingDone;
    }
}

// A press at 1 gives 2, and the next update() mutes. A press at 2 gives 3: that update() matches
// neither test and only wraps to 1, and the one after it restores the volume. Two presses between
// frames take 1 to 3 and so end with the sound on.
void MainUIManager::apply_sound_state() {
    if (zzz == 1) show_sound(true);
    if (zzz == 2) show_sound(false);
    // The wrap shows on the next frame's step.
    if (zzz >= 3) zzz = 1;
}

void MainUIManager::show_sound(bool on) {
    // Written in each frame with `zzz` at 1 or 2, so a master volume set elsewhere lasts until the
    // next update() at most.
    runtime().audio().set_master_volume(on ? 1.0f : 0.0f);
    SoundOffIMG->set_active(!on);
    SoundOnIMG->set_active(on);
}

host::Object& MainUIManager::panel(std::size_t index) const {
    // Indexing a vector past its end is undefined, so the range is checked first. Asking a list of
    // four for entry 4 reports "no entry 4 (the list has 4)".
    if (index >= PanelsMenu.size()) {
        throw host::MissingReference("missing reference 'PanelsMenu': no entry " +
                                     std::to_string(index) + " (the list has " +
                                     std::to_string(PanelsMenu.size()) + ")");
    }
    return *PanelsMenu[index];
}

void MainUIManager::set_tracking(bool enabled) const {
    // Looked up at each use: the camera's behaviour may be replaced at run time.
    ARCam->require_component<host::TrackingBehaviour>().set_enabled(enabled);
}

void MainUIManager::PlusP() {
    // Moves the number alone; the panels follow in the next update(). A plain ++ would be
    // undefined for a signed integer at its maximum.
    x = host::wrapping_increment(x);
}

void MainUIManager::Skiip() {
    set_tracking(true);
    // Hides all five screens because any of them may be up. The panels have to be switched here,
    // since a step of 6 matches nothing in update().
    for (std::size_t i = 0; i < static_cast<std::size_t>(kScanningStep); ++i)
        panel(i).set_active(false);
    panel(kScanningStep).set_active(true);
    // Written after the panel changes, so it overrides any step that a hook run by them has set.
    x = kOnboardingDone;
}

void MainUIManager::OpenTutorial() {
    AllObjsFalse();
    set_tracking(false);
    // Shows no panel by itself: the next update() sees 0 and brings up entry 0. Tracking stays
    // paused through step 0, and step 1 switches it on again.
    x = 0;
}

void MainUIManager::Settrings_A() {
    set_tracking(false);
    // Each reaction runs under its own guard, so one that fails does not keep the settings panel
    // from opening.
    AllObjsFalse();
    PanelSettings->set_active(true);
}

void MainUIManager::Settrings_F() {
    set_tracking(true);
    PanelSettings->set_active(false);
    // Closing the settings also moves the onboarding on: at step 0 it leads to step 1. Once the
    // onboarding is done, 6 becomes 7, which matches no step.
    x = host::wrapping_increment(x);
}

// Unlike the settings pair, the about and rules operations touch nothing but their panel:
// tracking, the step and the reactions stay as they are.
void MainUIManager::PanelAbout_A() {
    PanelAbout->set_active(true);
}
void MainUIManager::PanelAbout_F() {
    PanelAbout->set_active(false);
}
void MainUIManager::PanelRules_A() {
    PanelRules->set_active(true);
}
void MainUIManager::PaneRules_F() {
    PanelRules->set_active(false);
}

// Both buttons step the state on: each press toggles the sound.
void MainUIManager::SoundOn() {
    zzz = host::wrapping_increment(zzz);
}
void MainUIManager::SoundOff() {
    zzz = host::wrapping_increment(zzz);
}

void MainUIManager::OpenTerms() {
    runtime().open_url(termsUrl);
}

void MainUIManager::SendSupport() {
    // Opened as authored, as one argument to the opener, never through a shell.
    if (const char* why = refusal_of_mail_address(supportEmail))
        throw std::invalid_argument(std::string("support address refused: ") + why);
    // Reached only when the check found nothing to refuse; otherwise the throw leaves before
    // anything is opened. The address is appended without any percent-encoding.
    runtime().open_url("mailto:" + supportEmail);
}

void MainUIManager::RateUs() {
    const host::Application& app = runtime().application();
    // The parts are joined as they stand, so a store_base that ends in a slash would give two
    // slashes in a row.
    runtime().open_url(app.store_base + "/store/apps/details?id=" + app.package_id);
}

// Walks the list that start() filled, in its order; with no reactions found it does nothing.
void MainUIManager::AllObjsFalse() {
    // Each reaction's Lost is its own dispatch, so one failing reaction does
    // not keep the others from going lost.
    for (const host::Ref<targets::LostFound>& reaction : LostF_) {
        // An entry destroyed since start fails alone too, as this step's own.
        runtime().guard(*this, "AllObjsFalse",
                        [&] { invoke(*reaction, &targets::LostFound::Lost, "Lost"); });
    }
}

void UIManager::describe(host::Fields<UIManager>& f) {
    f.about("The info panel switch: shows and hides one panel for two buttons.");
    f.field("MyPanelInfo", &UIManager::MyPanelInfo, "The panel shown and hidden.");
    f.operation("InfoPanelActive", &UIManager::InfoPanelActive, "Show MyPanelInfo.")
        .operation("InfoPanelDeactivate", &UIManager::InfoPanelDeactivate, "Hide MyPanelInfo.");
}

// No flag is kept here: the panel's own active state is the only record, so the two operations may
// come in any order.
void UIManager::InfoPanelActive() {
    MyPanelInfo->set_active(true);
}
void UIManager::InfoPanelDeactivate() {
    MyPanelInfo->set_active(false);
}

}  // namespace shell
