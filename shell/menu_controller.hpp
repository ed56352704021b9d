#pragma once
// The main scene's UI controller (onboarding steps, tracking around them,
// sound state, menu panels, outward links) and the info panel switch.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/host.hpp"
#include "targets/found_lost.hpp"

namespace shell {

class MainUIManager final : public host::Component {
public:
    std::vector<host::ObjectRef> PanelsMenu;  // onboarding panels 0..5; 5 is the scanning panel
    host::ObjectRef PanelSettings;
    host::ObjectRef PanelRules;
    host::ObjectRef PanelAbout;
    host::ObjectRef SoundOnIMG;
    host::ObjectRef SoundOffIMG;
    std::int32_t x = -1;  // onboarding step: -1 not started, 0..5 panel shown, 6+ done
    host::ObjectRef ARCam;
    std::int32_t zzz = 1;  // sound: 1 on, 2 off, 3+ wraps to 1, 0 or less inert
    std::string termsUrl;
    std::string supportEmail;
    std::vector<host::Ref<targets::LostFound>> LostF_;  // collected at start

    static void describe(host::Fields<MainUIManager>& f);

    void PlusP();
    void Skiip();
    void OpenTutorial();
    void Settrings_A();
    void Settrings_F();
    void PanelAbout_A();
    void PanelAbout_F();
    void PanelRules_A();
    void PaneRules_F();
    void SoundOn();
    void SoundOff();
    void OpenTerms();
    void SendSupport();
    void RateUs();
    void AllObjsFalse();

private:
    void start() override;
    void update() override;

    void apply_onboarding_step();
    void apply_sound_state();
    void show_sound(bool on);
    // Onboarding panel `index`; a list too short for it is an authoring error.
    host::Object& panel(std::size_t index) const;
    void set_tracking(bool enabled) const;
};

// Shows and hides one info panel for two buttons.
class UIManager final : public host::Component {
public:
    host::ObjectRef MyPanelInfo;

    static void describe(host::Fields<UIManager>& f);

    void InfoPanelActive();
    void InfoPanelDeactivate();
};

}  // namespace shell
