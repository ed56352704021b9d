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
        default:
            return std::nullopt;
    }
}

constexpr std::int32_t kScanningStep = 5;
constexpr std::int32_t kOnboardingDone = 6;

}  // namespace

void MainUIManager::describe(host::Fields<MainUIManager>& f) {
    f.field("PanelsMenu", &MainUIManager::PanelsMenu)
        .field("PanelSettings", &MainUIManager::PanelSettings)
        .field("PanelRules", &MainUIManager::PanelRules)
        .field("PanelAbout", &MainUIManager::PanelAbout)
        // Shown or hidden every frame while the sound state is 1 or 2 (default 1).
        .field("SoundOnIMG", &MainUIManager::SoundOnIMG)
        .required()
        .field("SoundOffIMG", &MainUIManager::SoundOffIMG)
        .required()
        .field("x", &MainUIManager::x)
        .field("ARCam", &MainUIManager::ARCam)
        .field("zzz", &MainUIManager::zzz)
        .field("termsUrl", &MainUIManager::termsUrl)
        .field("supportEmail", &MainUIManager::supportEmail)
        .mail_address()
        .field("LostF_", &MainUIManager::LostF_);
    f.operation("PlusP", &MainUIManager::PlusP)
        .operation("Skiip", &MainUIManager::Skiip)
        .operation("OpenTutorial", &MainUIManager::OpenTutorial)
        .operation("Settrings_A", &MainUIManager::Settrings_A)
        .operation("Settrings_F", &MainUIManager::Settrings_F)
        .operation("PanelAbout_A", &MainUIManager::PanelAbout_A)
        .operation("PanelAbout_F", &MainUIManager::PanelAbout_F)
        .operation("PanelRules_A", &MainUIManager::PanelRules_A)
        .operation("PaneRules_F", &MainUIManager::PaneRules_F)
        .operation("SoundOn", &MainUIManager::SoundOn)
        .operation("SoundOff", &MainUIManager::SoundOff)
        .operation("OpenTerms", &MainUIManager::OpenTerms)
        .operation("SendSupport", &MainUIManager::SendSupport)
        .operation("RateUs", &MainUIManager::RateUs)
        .opens_store_link()
        .operation("AllObjsFalse", &MainUIManager::AllObjsFalse);
}

void MainUIManager::start() {
    // Collected once: reactions created or shown later are never forced lost.
    std::vector<targets::LostFound*> found;
    object().scene().find_components<targets::LostFound>(found, false);
    LostF_.assign(found.begin(), found.end());
    for (host::Ref<targets::LostFound>& reaction : LostF_)
        reaction.set_field_name("LostF_");
}

void MainUIManager::update() {
    apply_onboarding_step();
    apply_sound_state();
}

void MainUIManager::apply_onboarding_step() {
    // `x` is read afresh before each test: a hook run by a panel change may
    // move it on, and the next matching step then applies in this same frame.
    if (x == 0) {
        panel(0).set_active(true);
        panel(4).set_active(false);
        panel(5).set_active(false);
    }
    for (std::int32_t step = 1; step <= kScanningStep; ++step) {
        if (x != step) continue;
        if (const std::optional<bool> tracking = tracking_at_step(step)) set_tracking(*tracking);
        panel(static_cast<std::size_t>(step - 1)).set_active(false);
        panel(static_cast<std::size_t>(step)).set_active(true);
        if (step == kScanningStep) x = kOnboardingDone;
    }
}

void MainUIManager::apply_sound_state() {
    if (zzz == 1) show_sound(true);
    if (zzz == 2) show_sound(false);
    // The wrap shows on the next frame's step.
    if (zzz >= 3) zzz = 1;
}

void MainUIManager::show_sound(bool on) {
    runtime().audio().set_master_volume(on ? 1.0f : 0.0f);
    SoundOffIMG->set_active(!on);
    SoundOnIMG->set_active(on);
}

host::Object& MainUIManager::panel(std::size_t index) const {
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
    x = host::wrapping_increment(x);
}

void MainUIManager::Skiip() {
    set_tracking(true);
    for (std::size_t i = 0; i < static_cast<std::size_t>(kScanningStep); ++i)
        panel(i).set_active(false);
    panel(kScanningStep).set_active(true);
    x = kOnboardingDone;
}

void MainUIManager::OpenTutorial() {
    AllObjsFalse();
    set_tracking(false);
    x = 0;
}

void MainUIManager::Settrings_A() {
    set_tracking(false);
    AllObjsFalse();
    PanelSettings->set_active(true);
}

void MainUIManager::Settrings_F() {
    set_tracking(true);
    PanelSettings->set_active(false);
    x = host::wrapping_increment(x);
}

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
    runtime().open_url("mailto:" + supportEmail);
}

void MainUIManager::RateUs() {
    const host::Application& app = runtime().application();
    runtime().open_url(app.store_base + "/store/apps/details?id=" + app.package_id);
}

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
    f.field("MyPanelInfo", &UIManager::MyPanelInfo);
    f.operation("InfoPanelActive", &UIManager::InfoPanelActive)
        .operation("InfoPanelDeactivate", &UIManager::InfoPanelDeactivate);
}

void UIManager::InfoPanelActive() {
    MyPanelInfo->set_active(true);
}
void UIManager::InfoPanelDeactivate() {
    MyPanelInfo->set_active(false);
}

}  // namespace shell
