/*
 * Checks the main menu controller by single frames and by operations called by name: onboarding,
 * tutorial, settings, sound and outward links. The Menu fixture builds the controller with its
 * panels, an AR camera and two targets, and parameterised suites run tables of cases over it. The
 * controller's state is two integers, x for the onboarding step and zzz for the sound, which its
 * frame update turns into panels, tracking, volume and icons. Operations act at once, but the next
 * update can overrule them. Targets are collected in the first frame, so tests that force them
 * lost run a frame before the call.
 */
#include <gtest/gtest.h>

#include <climits>

#include "shell/app_fixture.hpp"
#include "shell/menu_controller.hpp"
#include "support/case_name.hpp"
#include "targets/found_lost.hpp"

namespace {

using shell::MainUIManager;
using targets::LostFound;
using testing_support::AppFixture;

struct MenuSetup {
    // With fewer than six, the list ends before the panel of the last step, which the error tests
    // use.
    std::size_t panels = 6;
    bool tracking = false;
    // Below 0 no onboarding row applies, so panels and tracking stay as a test has set them.
    std::int32_t x = -1;
    // 1 is sound on: a frame that reaches the sound step sets full volume and hides the off icon.
    std::int32_t zzz = 1;
};

// The main scene's UI: the controller on Canvas with its panels and icons,
// an AR camera, an ordinary target A (content shown) and a target B whose
// content stays and which counts as found before (content hidden).
class Menu : public ::testing::Test {
protected:
    void build(const MenuSetup& s = {}) {
        f.load([&](host::Scene& scene) {
            auto& canvas = scene.create_root("Canvas");
            ui = &canvas.add_component<MainUIManager>();
            for (std::size_t i = 0; i < s.panels; ++i)
                ui->PanelsMenu.emplace_back(
                    &canvas.create_child("Panel_" + std::to_string(i), false));
            ui->PanelSettings = &canvas.create_child("Settings", false);
            ui->PanelAbout = &canvas.create_child("About", false);
            ui->PanelRules = &canvas.create_child("Rules", false);
            // Both icons start active, a state that neither sound on nor sound off produces, so
            // finding both active means the sound step did nothing.
            ui->SoundOnIMG = &canvas.create_child("SoundOn");
            ui->SoundOffIMG = &canvas.create_child("SoundOff");
            ui->ARCam = &scene.create_root("ARCamera");
            ui->x = s.x;
            ui->zzz = s.zzz;
            f.named(*ui);
            ui->ARCam->add_component<host::TrackingBehaviour>().set_enabled(s.tracking);
            // Going lost changes the two targets in opposite directions: A's content disappears
            // and B's appears. Either change therefore shows that the reaction ran, and its
            // absence that it did not.
            add_target(scene, "Target_A", true, false);
            add_target(scene, "Target_B", false, true).TryToScan = true;
        });
        // Sound on sets 1 and sound off sets 0, so 0.5 after a frame means the volume was not
        // written.
        f.runtime.audio().set_master_volume(0.5f);
    }
    LostFound& add_target(host::Scene& scene, const std::string& name, bool content,
                          bool one_time) {
        auto& target = scene.create_root(name);
        target.add_component<host::ImageTarget>().targetName = name;
        auto& r = target.add_component<LostFound>();
        r.myObject = &target.create_child("Content", content);
        r.myButtonInfo = &target.create_child("Info", false);
        r.PanelInfo_SCAN = &target.create_child("Scan");
        r.OneTime = one_time;
        return f.named(r);
    }

    // "100001": which onboarding panels are active, entry 0 first.
    std::string panels() const {
        std::string out;
        for (const auto& p : ui->PanelsMenu)
            out += p->active() ? '1' : '0';
        return out;
    }
    // Character i sets entry i, so the pattern must not be longer than the panel list. Entries
    // beyond a shorter pattern keep their state.
    void set_panels(std::string_view pattern) {
        for (std::size_t i = 0; i < pattern.size(); ++i)
            ui->PanelsMenu[i]->set_active(pattern[i] == '1');
    }
    // Finds the camera by path and not through the controller's ARCam, which some tests clear or
    // point elsewhere.
    host::TrackingBehaviour& tracker() {
        return f.at("ARCamera").require_component<host::TrackingBehaviour>();
    }
    bool tracking() { return tracker().enabled(); }
    // False means that the operation itself broke off; what it did before that point stays done. A
    // target that fails while being forced lost is logged, but the result is still true.
    bool call(std::string_view op) { return host::call_operation(*ui, op); }

    AppFixture f;
    MainUIManager* ui = nullptr;
};

// ---- onboarding step ---------------------------------------------------------

struct RowCase {
    const char* name;
    std::int32_t x;
    const char* panels_before;
    bool tracking_before;
    const char* panels_after;
    bool tracking_after;
    std::int32_t x_after;
};

class OnboardingRow : public Menu, public ::testing::WithParamInterface<RowCase> {};

TEST_P(OnboardingRow, OneFrameAppliesTheRowOfTheStep) {
    const RowCase& c = GetParam();
    build({.tracking = c.tracking_before, .x = c.x});
    set_panels(c.panels_before);
    f.frames(1);
    EXPECT_EQ(panels(), c.panels_after);
    EXPECT_EQ(tracking(), c.tracking_after);
    EXPECT_EQ(ui->x, c.x_after);
}

// For steps 1 to 5 the two panels that the row writes start in the opposite state and the others
// start on. Step 2 goes from "110111" to "101111": panel 1 off, panel 2 on, the rest unchanged.
// Step 0 writes three panels, 0 on and 4 and 5 off, and keeps 1 to 3.
INSTANTIATE_TEST_SUITE_P(
    Steps, OnboardingRow,
    ::testing::Values(
        // Not started, or over: panels and tracking are left alone.
        RowCase{"NotStartedTrackingOn", -1, "111111", true, "111111", true, -1},
        RowCase{"NotStartedTrackingOff", -1, "010101", false, "010101", false, -1},
        RowCase{"Step6IsOver", 6, "101010", false, "101010", false, 6},
        RowCase{"PastTheLastStep", 7, "010101", true, "010101", true, 7},
        // Step 0 keeps whatever tracking state there was.
        RowCase{"Step0TrackingOn", 0, "011111", true, "111100", true, 0},
        RowCase{"Step0TrackingOff", 0, "011111", false, "111100", false, 0},
        RowCase{"Step1", 1, "101111", false, "011111", true, 1},
        RowCase{"Step2", 2, "110111", true, "101111", false, 2},
        RowCase{"Step3TrackingOn", 3, "111011", true, "110111", true, 3},
        RowCase{"Step3TrackingOff", 3, "111011", false, "110111", false, 3},
        RowCase{"Step4", 4, "111101", true, "111011", true, 4},
        // The scanning panel ends the onboarding in the same frame.
        RowCase{"Step5EndsTheOnboarding", 5, "111110", false, "111101", true, 6}),
    testing_support::CaseName{});

TEST_F(Menu, StepsUpToFourAreReappliedEveryFrameTheScanningStepOnce) {
    build({.x = 1});
    f.frames(1);
    ui->PanelsMenu[1]->set_active(false);
    tracker().set_enabled(false);
    f.frames(1);
    EXPECT_EQ(panels(), "010000");
    EXPECT_TRUE(tracking());

    ui->x = 2;
    f.frames(1);
    tracker().set_enabled(true);  // e.g. the settings panel closed
    f.frames(1);
    EXPECT_FALSE(tracking());

    ui->x = 5;
    f.frames(1);
    EXPECT_EQ(ui->x, 6);
    // x is now 6, which has no row, so these changes by hand survive the ten frames. Panel 2 is
    // still on from step 2, because step 5 turns off only panel 4.
    ui->PanelsMenu[5]->set_active(false);
    tracker().set_enabled(false);
    f.frames(10);
    EXPECT_EQ(panels(), "001000");
    EXPECT_FALSE(tracking());
}

TEST_F(Menu, NextButtonsWalkTheOnboardingOneStepPerFrame) {
    build({.x = 0});
    std::vector<bool> tracking_by_step;
    for (int step = 0; step < 6; ++step) {
        f.frames(1);
        tracking_by_step.push_back(tracking());
        // No press after the last step: the frame that applies step 5 moves x on to 6 by itself.
        if (step < 5) {
            ASSERT_TRUE(call("PlusP"));
        }
    }
    // Tracking starts off and step 0 keeps it so. Step 1 turns it on, step 2 off, steps 3 and 4
    // leave it alone and step 5 turns it on again.
    EXPECT_EQ(tracking_by_step, (std::vector<bool>{false, true, false, false, false, true}));
    EXPECT_EQ(ui->x, 6);
    EXPECT_EQ(panels(), "000001");
}

// x is compared after the call and again after the frame because the frame can move it too: from 4
// the call gives 5, and applying step 5 leaves 6.
struct AdvanceCase {
    const char* name;
    const char* operation;
    std::int32_t x;
    std::int32_t x_after_call;
    std::int32_t x_after_frame;
    const char* panels_after_frame;
};

class StepAdvance : public Menu, public ::testing::WithParamInterface<AdvanceCase> {};

TEST_P(StepAdvance, AddsOneWrappingAtTheTop) {
    const AdvanceCase& c = GetParam();
    build({.x = c.x});
    ASSERT_TRUE(call(c.operation));
    EXPECT_EQ(ui->x, c.x_after_call);
    f.frames(1);
    EXPECT_EQ(ui->x, c.x_after_frame);
    EXPECT_EQ(panels(), c.panels_after_frame);
}

// Adding one to INT32_MAX must give INT32_MIN; a plain signed addition would overflow, which is
// undefined in C++. The wrapped value is negative, so the frame applies no row and every panel
// stays off.
INSTANTIATE_TEST_SUITE_P(
    Operations, StepAdvance,
    ::testing::Values(AdvanceCase{"PlusFromNotStarted", "PlusP", -1, 0, 0, "100000"},
                      AdvanceCase{"PlusWrapsAtTheTop", "PlusP", INT32_MAX, INT32_MIN, INT32_MIN,
                                  "000000"},
                      // Closing the settings panel also moves the onboarding on.
                      AdvanceCase{"SettingsCloseFromNotStarted", "Settrings_F", -1, 0, 0, "100000"},
                      AdvanceCase{"SettingsCloseFromStep4", "Settrings_F", 4, 5, 6, "000001"},
                      AdvanceCase{"SettingsCloseFromStep6", "Settrings_F", 6, 7, 7, "000000"},
                      AdvanceCase{"SettingsCloseWraps", "Settrings_F", INT32_MAX, INT32_MIN,
                                  INT32_MIN, "000000"}),
    testing_support::CaseName{});

class SkipFrom : public Menu, public ::testing::WithParamInterface<std::int32_t> {};

TEST_P(SkipFrom, LeavesOnlyTheScanningPanelWithTrackingOn) {
    build({.x = GetParam()});
    // The exact opposite of the expected pattern, so the operation has to change all six panels.
    // It does so without a frame; the frames further down check that step 6 then leaves the result
    // alone.
    set_panels("111110");
    ASSERT_TRUE(call("Skiip"));
    EXPECT_EQ(panels(), "000001");
    EXPECT_TRUE(tracking());
    EXPECT_EQ(ui->x, 6);
    f.frames(3);
    EXPECT_EQ(panels(), "000001");
    EXPECT_TRUE(tracking());
}

// Test names cannot contain a minus sign, so -1 needs a word.
INSTANTIATE_TEST_SUITE_P(Steps, SkipFrom, ::testing::Values(-1, 0, 2, 6), [](const auto& test) {
    return test.param < 0 ? std::string("NotStarted") : "Step" + std::to_string(test.param);
});

// ---- tutorial and settings ------------------------------------------------------

TEST_F(Menu, TutorialAfterOnboardingRestartsAtPanelZeroAndForcesTargetsLost) {
    build({.tracking = true, .x = 6});
    set_panels("011111");
    // This frame fills the list of reactions that OpenTutorial goes through. At step 6 it leaves
    // the panels as set above.
    f.frames(1);
    ASSERT_TRUE(call("OpenTutorial"));
    EXPECT_FALSE(tracking());
    EXPECT_EQ(ui->x, 0);
    EXPECT_FALSE(f.active("Target_A/Content"));
    EXPECT_TRUE(f.active("Target_B/Content"));  // stays, and was found before
    // The operation only set x to 0; the panels change here, when the update applies step 0. That
    // row does not touch tracking, so it stays off.
    f.frames(1);
    EXPECT_EQ(panels(), "111100");  // 1 to 3 keep their state
    EXPECT_FALSE(tracking());
}

TEST_F(Menu, SettingsDuringStepOnePauseTrackingOnlyUntilTheNextFrame) {
    build({.x = 1});
    f.frames(1);
    // Opening the settings turns tracking off once. The row of step 1 turns it on again in the
    // next frame, although nothing has closed the panel.
    ASSERT_TRUE(call("Settrings_A"));
    EXPECT_FALSE(tracking());
    EXPECT_TRUE(f.active("Canvas/Settings"));
    EXPECT_FALSE(f.active("Target_A/Content"));
    EXPECT_TRUE(f.active("Target_B/Content"));
    f.frames(1);
    EXPECT_TRUE(tracking());
}

TEST_F(Menu, SettingsDuringStepTwoKeepTrackingOffUntilClosed) {
    build({.x = 2});
    f.frames(1);
    ASSERT_TRUE(call("Settrings_A"));
    f.frames(5);
    EXPECT_FALSE(tracking());
    // Closing turns tracking on and also adds one to x. The next frame thus applies step 3, which
    // turns panel 2 off and panel 3 on and keeps tracking; with x still at 2 it would turn
    // tracking off again.
    ASSERT_TRUE(call("Settrings_F"));
    EXPECT_TRUE(tracking());
    EXPECT_FALSE(f.active("Canvas/Settings"));
    EXPECT_EQ(ui->x, 3);
    f.frames(1);
    EXPECT_EQ(panels(), "000100");
    EXPECT_TRUE(tracking());  // step 3 leaves it alone
}

TEST_F(Menu, AboutAndRulesPanelsOpenAndClose) {
    // The operations need no frame, and opening one of these panels does not close the other.
    build();
    ASSERT_TRUE(call("PanelAbout_A"));
    ASSERT_TRUE(call("PanelRules_A"));
    EXPECT_TRUE(f.active("Canvas/About"));
    EXPECT_TRUE(f.active("Canvas/Rules"));
    ASSERT_TRUE(call("PanelAbout_F"));
    ASSERT_TRUE(call("PaneRules_F"));
    EXPECT_FALSE(f.active("Canvas/About"));
    EXPECT_FALSE(f.active("Canvas/Rules"));
}

// ---- forcing the found/lost reactions lost ------------------------------------------

TEST_F(Menu, CollectsTheReactionsOnActiveObjectsAtStartOnly) {
    build();
    // Must happen before the first frame, since that is when the controller collects, and it takes
    // only what is active then. Activating B afterwards does not add it to the list.
    f.at("Target_B").set_active(false);
    f.frames(1);
    ASSERT_EQ(ui->LostF_.size(), 1u);
    EXPECT_EQ(ui->LostF_[0].get(), f.at("Target_A").get_component<LostFound>());

    f.at("Target_B").set_active(true);
    ASSERT_TRUE(call("AllObjsFalse"));
    EXPECT_FALSE(f.active("Target_B/Content"));  // not collected: left alone
    EXPECT_FALSE(f.active("Target_A/Content"));
}

TEST_F(Menu, FailingReactionAbandonsOnlyItsOwnLost) {
    build();
    f.frames(1);
    auto& a = *f.at("Target_A").get_component<LostFound>();
    // Breaks A after it has been collected. The error carries Target_A's name because it is the
    // reaction that fails, and B's content appearing shows that the loop went on.
    a.myButtonInfo = nullptr;
    f.named(a);
    ASSERT_TRUE(call("AllObjsFalse"));
    EXPECT_TRUE(f.active("Target_B/Content"));
    EXPECT_EQ(f.errors(),
              std::vector<std::string>{
                  "error: Target_A LostFound.Lost: missing reference 'myButtonInfo': not set"});
}

TEST_F(Menu, DestroyedReactionFailsAloneAndTheOperationGoesOn) {
    build();
    f.frames(1);
    // The list keeps its entry for the destroyed target. Here the controller logs the failure
    // under its own name, skips that entry and still finishes opening the settings.
    f.at("Target_A").destroy();
    EXPECT_TRUE(call("Settrings_A"));
    EXPECT_FALSE(tracking());
    EXPECT_TRUE(f.active("Target_B/Content"));  // the entry after it still goes lost (it stays)
    EXPECT_TRUE(f.active("Canvas/Settings"));
    EXPECT_EQ(f.errors(),
              std::vector<std::string>{"error: Canvas MainUIManager.AllObjsFalse: missing "
                                       "reference 'LostF_': the target has been destroyed"});
}

// ---- authoring errors -----------------------------------------------------------------

TEST_F(Menu, ShortPanelListFailsAtTheMissingEntryKeepingWhatWasDone) {
    // Step 5 turns tracking on and panel 4 off before it reaches panel 5, which this list lacks.
    // The failure comes before x moves on to 6, so the second frame tries the same step again and
    // logs the same line.
    build({.panels = 5, .x = 5});
    set_panels("00001");
    f.frames(2);
    EXPECT_TRUE(tracking());
    EXPECT_EQ(panels(), "00000");
    EXPECT_EQ(ui->x, 5);
    EXPECT_EQ(f.runtime.audio().master_volume(), 0.5f);  // the sound step is not reached
    const std::string line =
        "error: Canvas MainUIManager.update: missing reference 'PanelsMenu': no entry 5 (the list "
        "has 5)";
    EXPECT_EQ(f.errors(), (std::vector<std::string>{line, line}));
}

TEST_F(Menu, SkipWithAShortPanelListStopsAtTheMissingEntry) {
    build({.panels = 3});
    // Skipping turns tracking on and switches off the three panels there are, then fails at the
    // next entry. x is not written, so the onboarding still counts as not started.
    set_panels("111");
    EXPECT_FALSE(call("Skiip"));
    EXPECT_TRUE(tracking());
    EXPECT_EQ(panels(), "000");
    EXPECT_EQ(ui->x, -1);
}

TEST_F(Menu, UnsetReferenceAbandonsOnlyItsOwnStep) {
    build({.x = 1});
    host::ObjectRef camera = ui->ARCam;
    ui->ARCam = nullptr;
    ui->PanelSettings = nullptr;
    f.named(*ui);
    // Step 1 would turn this into "010000", so the pattern shows whether the row got as far as the
    // panels. It sets tracking first, and without a camera it stops there, before the sound step
    // as well.
    set_panels("100000");
    f.frames(1);
    EXPECT_EQ(panels(), "100000");  // the row stopped at the tracking behaviour
    EXPECT_EQ(f.runtime.audio().master_volume(), 0.5f);

    ui->ARCam = camera;
    f.frames(1);
    EXPECT_EQ(panels(), "010000");
    // Tracking off and targets lost come before the panel is opened, and neither is undone when
    // the panel turns out to be unset.
    EXPECT_FALSE(call("Settrings_A"));
    EXPECT_FALSE(tracking());  // done before the failure
    EXPECT_FALSE(f.active("Target_A/Content"));
    EXPECT_TRUE(call("PanelAbout_A"));  // other operations go on
    EXPECT_TRUE(f.active("Canvas/About"));
    EXPECT_EQ(f.errors(),
              (std::vector<std::string>{
                  "error: Canvas MainUIManager.update: missing reference 'ARCam': not set",
                  "error: Canvas MainUIManager.Settrings_A: missing reference 'PanelSettings': not "
                  "set"}));
}

TEST_F(Menu, CameraWithoutTrackingBehaviourIsLoggedAtEachUse) {
    build({.x = 2});
    // The reference is set this time but its object lacks the component, so the message names the
    // object instead of the field. Step 2 needs tracking in every frame, hence one error for each
    // of the two.
    ui->ARCam = &f.scene().create_root("Plain");
    f.frames(2);
    EXPECT_EQ(f.errors().size(), 2u);
    EXPECT_EQ(f.errors()[0], "error: Canvas MainUIManager.update: no TrackingBehaviour on Plain");
}

// ---- sound --------------------------------------------------------------------------------

struct SoundCase {
    const char* name;
    std::int32_t zzz;
    const char* presses;  // 'n' SoundOn, 'f' SoundOff, before the first frame
    int frames;
    std::int32_t zzz_after;
    float volume_after;  // 0.5: untouched
    bool on_icon;        // both icons start active: both true means untouched
    bool off_icon;
};

class Sound : public Menu, public ::testing::WithParamInterface<SoundCase> {};

// State 1 is on, 2 is off, and 3 is put back to 1. SoundOn and SoundOff both just add one, so
// either of them switches the sound off when it is on. Zero and the negative values tried here
// change nothing.
TEST_P(Sound, StateDrivesVolumeAndIcons) {
    const SoundCase& c = GetParam();
    build({.zzz = c.zzz});
    // All presses happen before any frame. From 1, two presses give 3; the first frame only resets
    // that to 1, and the second sets the volume and the icons.
    for (const char* p = c.presses; *p != '\0'; ++p)
        ASSERT_TRUE(call(*p == 'n' ? "SoundOn" : "SoundOff"));
    f.frames(c.frames);
    EXPECT_EQ(ui->zzz, c.zzz_after);
    EXPECT_EQ(f.runtime.audio().master_volume(), c.volume_after);
    EXPECT_EQ(f.active("Canvas/SoundOn"), c.on_icon);
    EXPECT_EQ(f.active("Canvas/SoundOff"), c.off_icon);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    States, Sound,
    ::testing::Values(
        SoundCase{"OnAtFirstFrame", 1, "", 1, 1, 1.0f, true, false},
        SoundCase{"SoundOnWhileOnTurnsOff", 1, "n", 1, 2, 0.0f, false, true},
        SoundCase{"SoundOffWhileOnTurnsOff", 1, "f", 1, 2, 0.0f, false, true},
        // From off through 3: the wrap shows one frame later.
        SoundCase{"OffPressedWrapsFirst", 2, "f", 1, 1, 0.5f, true, true},
        SoundCase{"OffPressedIsOnNextFrame", 2, "n", 2, 1, 1.0f, true, false},
        SoundCase{"TwoPressesFromOnComeBackOn", 1, "nf", 2, 1, 1.0f, true, false},
        SoundCase{"ZeroIsInert", 0, "", 5, 0, 0.5f, true, true},
        SoundCase{"ZeroPressedOnceIsOn", 0, "n", 1, 1, 1.0f, true, false},
        SoundCase{"NegativeStaysInert", -3, "nf", 3, -1, 0.5f, true, true},
        SoundCase{"TopWrapsToInert", INT32_MAX, "n", 3, INT32_MIN, 0.5f, true, true}),
    testing_support::CaseName{});
// clang-format on

// ---- outward links -------------------------------------------------------------------------

struct LinkCase {
    const char* name;
    const char* operation;
    const char* terms;
    const char* email;
    const char* opened;  // empty: nothing opened
};

class Links : public Menu, public ::testing::WithParamInterface<LinkCase> {};

// The support address follows "mailto:" exactly as authored, so headers, several recipients and
// percent codes pass through, and an empty address still opens the bare scheme. One with a space
// or a line break opens nothing.
TEST_P(Links, OpenTheAuthoredAddresses) {
    const LinkCase& c = GetParam();
    build();
    ui->termsUrl = c.terms;
    ui->supportEmail = c.email;
    // The application's id, then the base address of the store. RateUs joins the two with the path
    // of the details page between them.
    f.runtime.application() = {"com.arprint.demo", "https://play.google.com"};
    // The result is not checked, because a refused address makes the call return false; these rows
    // compare only what was opened.
    call(c.operation);
    // An empty `opened` means that nothing at all may be opened, which differs from opening an
    // empty address once.
    const std::vector<std::string> expected =
        *c.opened == '\0' ? std::vector<std::string>{} : std::vector<std::string>{c.opened};
    EXPECT_EQ(f.runtime.urls().opened(), expected);
}

TEST_F(Menu, RefusedSupportAddressIsLoggedAsTheOperationsFailure) {
    build();
    // The address is refused as a whole, not stripped of its line break. The logged line gives the
    // reason without quoting the address, so the break does not end up in the log.
    ui->supportEmail = "a@b\r\nBcc: c@d";
    EXPECT_FALSE(call("SendSupport"));
    EXPECT_EQ(f.errors(), std::vector<std::string>{
                              "error: Canvas MainUIManager.SendSupport: support address refused: "
                              "it holds a control character or a line break"});
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Operations, Links,
    ::testing::Values(
        LinkCase{"Terms", "OpenTerms", "https://arprint.example.com/terms", "", "https://arprint.example.com/terms"},
        LinkCase{"NoTermsIsRefused", "OpenTerms", "", "", ""},
        LinkCase{"Support", "SendSupport", "", "support@arprint.example.com", "mailto:support@arprint.example.com"},
        LinkCase{"NoSupportAddress", "SendSupport", "", "", "mailto:"},
        LinkCase{"SupportWithHeadersAsAuthored", "SendSupport", "", "help@example.org?subject=Hello&body=Hi", "mailto:help@example.org?subject=Hello&body=Hi"},
        LinkCase{"SupportWithRecipientsAsAuthored", "SendSupport", "", "a@b,c@d;e@f", "mailto:a@b,c@d;e@f"},
        LinkCase{"SupportWithEncodedCharactersAsAuthored", "SendSupport", "", "a@b?subject=%0A#x", "mailto:a@b?subject=%0A#x"},
        LinkCase{"SupportWithSpace", "SendSupport", "", "a@b c", ""},
        LinkCase{"SupportWithNewline", "SendSupport", "", "a@b\nc", ""},
        LinkCase{"Store", "RateUs", "", "", "https://play.google.com/store/apps/details?id=com.arprint.demo"}),
    testing_support::CaseName{});
// clang-format on

}  // namespace
