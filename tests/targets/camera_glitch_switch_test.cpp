#include "targets/camera_glitch_switch.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/app_fixture.hpp"
#include "support/case_name.hpp"

namespace {

using targets::EffectGlitchAR;
using targets::OnOffCamGlitch;
using testing_support::AppFixture;

// Frames first..last.
std::vector<std::uint64_t> span(std::uint64_t first, std::uint64_t last) {
    std::vector<std::uint64_t> out;
    for (std::uint64_t k = first; k <= last; ++k)
        out.push_back(k);
    return out;
}

// "Cam" carries the effect (enabled as authored); "Flash" (inactive) the
// flash, "Switch" the switch, both pointing at "Cam". 60 fps.
struct GlitchSetup {
    bool with_flash = true;
    bool with_switch = false;
    bool switch_active = true;
    std::int32_t x = 1;
    bool effect_on = false;
    bool with_effect = true;
};

class Glitch : public ::testing::Test {
protected:
    void build(const GlitchSetup& s) {
        f.load([&](host::Scene& scene) {
            auto& cam = scene.create_root("Cam");
            if (s.with_effect) cam.add_component<host::CameraGlitch>().set_enabled(s.effect_on);
            if (s.with_flash) {
                flash = &scene.create_root("Flash", false).add_component<EffectGlitchAR>();
                flash->AR_Cam = &cam;
                f.named(*flash);
            }
            if (s.with_switch) {
                auto& o = scene.create_root("Switch", s.switch_active);
                glitch = &o.add_component<OnOffCamGlitch>();
                glitch->Cam = &cam;
                glitch->x = s.x;
                f.named(*glitch);
            }
        });
        f.run_through(0);
    }
    void at_frame(std::uint64_t k, const std::function<void()>& action) {
        f.run_through(k - 1);
        f.runtime.post(action);
        f.run_through(k);
    }
    void show(std::uint64_t k, const char* path, bool shown) {
        at_frame(k, [this, path, shown] { f.at(path).set_active(shown); });
    }
    void press(std::uint64_t k) {
        at_frame(k, [this] { ASSERT_TRUE(host::call_operation(*glitch, "SwitchCamGlitch")); });
    }
    bool on() { return f.at("Cam").get_component<host::CameraGlitch>()->enabled(); }
    // The frames in [from, to] after which the effect is on.
    std::vector<std::uint64_t> on_frames(std::uint64_t from, std::uint64_t to) {
        std::vector<std::uint64_t> out;
        for (std::uint64_t k = from; k <= to; ++k) {
            f.run_through(k);
            if (on()) out.push_back(k);
        }
        return out;
    }

    AppFixture f;
    EffectGlitchAR* flash = nullptr;
    OnOffCamGlitch* glitch = nullptr;
};

TEST_F(Glitch, TheFlashIsOnFromTwoSecondsAfterEachActivationForHalfASecond) {
    build({});
    show(10, "Flash", true);
    // On in the routine phase of 130 (2 s), off in that of 160 (0.5 s later).
    EXPECT_EQ(on_frames(10, 400), span(130, 159));
    show(401, "Flash", false);
    show(402, "Flash", true);
    EXPECT_EQ(on_frames(402, 700), span(522, 551)) << "every activation flashes anew";
    EXPECT_TRUE(f.errors().empty());
}

TEST_F(Glitch, DeactivatingTheFlashSwitchesTheEffectOffAndEndsIt) {
    build({.effect_on = true});
    show(10, "Flash", true);
    show(70, "Flash", false);  // 1 s in
    EXPECT_FALSE(on());
    EXPECT_TRUE(on_frames(70, 400).empty()) << "never switched on";
}

TEST_F(Glitch, OnlyTheLastOfQuickActivationsFlashes) {
    build({});
    show(10, "Flash", true);
    show(40, "Flash", false);
    show(70, "Flash", true);
    EXPECT_EQ(on_frames(10, 400), span(190, 219));
}

TEST_F(Glitch, DisablingTheFlashComponentAloneStopsItsFlash) {
    build({});
    show(10, "Flash", true);
    at_frame(50, [this] { flash->set_enabled(false); });
    EXPECT_TRUE(on_frames(50, 400).empty());
}

TEST_F(Glitch, AFlashOnACameraWithoutTheEffectFailsAtItsSwitchOnAndStops) {
    build({.with_effect = false});
    show(10, "Flash", true);
    f.run_through(400);
    ASSERT_EQ(f.errors().size(), 1u);
    EXPECT_EQ(f.errors().front(),
              "error: Flash EffectGlitchAR.GlithcEffectOn: no CameraGlitch on Cam");
    show(401, "Flash", false);
    EXPECT_EQ(f.errors().size(), 2u) << "the deactivation hook fails too";
}

// Presses by frame, and the frames in 1..200 after which the effect is on.
// clang-format off
struct PressCase {
    const char* name;
    GlitchSetup setup;
    std::vector<std::uint64_t> presses;
    std::vector<std::uint64_t> on;
    std::int32_t x_after;
};
const PressCase kPressCases[] = {
    // on from the hook of the press frame; OOP resets x in 40's routine
    // phase, after its hook, so the hook of 41 switches the effect off
    {.name = "OnePress",       .setup = {.with_flash = false, .with_switch = true},                       .presses = {10},     .on = span(10, 40), .x_after = 1},
    // the second press makes x 3: wrapped in 22's hook, off in 23's
    {.name = "TwoPresses",     .setup = {.with_flash = false, .with_switch = true},                       .presses = {10, 22}, .on = span(10, 22), .x_after = 1},
    // authored 0 leaves the authored state alone until the first press makes x 1
    {.name = "AuthoredZero",   .setup = {.with_flash = false, .with_switch = true, .x = 0, .effect_on = true}, .presses = {100}, .on = span(1, 99), .x_after = 1},
};
// clang-format on

class Presses : public Glitch, public ::testing::WithParamInterface<PressCase> {};

TEST_P(Presses, PulseTheEffectAsTheCounterSays) {
    const PressCase& c = GetParam();
    build(c.setup);
    std::vector<std::uint64_t> seen;
    std::size_t next = 0;
    for (std::uint64_t k = 1; k <= 200; ++k) {
        if (next < c.presses.size() && c.presses[next] == k) {
            press(k);
            ++next;
        } else {
            f.run_through(k);
        }
        if (on()) seen.push_back(k);
    }
    EXPECT_EQ(seen, c.on);
    EXPECT_EQ(glitch->x, c.x_after);
    EXPECT_TRUE(f.errors().empty());
}

INSTANTIATE_TEST_SUITE_P(Switch, Presses, ::testing::ValuesIn(kPressCases),
                         testing_support::CaseName{});

TEST_F(Glitch, APressWhileTheSwitchIsInactiveHoldsTheEffectOnUntilTheNextPress) {
    build({.with_flash = false, .with_switch = true, .switch_active = false});
    press(10);
    EXPECT_EQ(glitch->x, 2);
    ASSERT_EQ(f.errors().size(), 1u);
    EXPECT_EQ(f.errors().front(),
              "error: Switch OnOffCamGlitch.OOP: routine not started: the object is inactive");
    show(20, "Switch", true);
    EXPECT_EQ(on_frames(20, 100), span(20, 100)) << "no OOP resets it";
    press(101);  // x 3: wrapped in 101's hook, off in 102's
    EXPECT_EQ(on_frames(101, 200), std::vector<std::uint64_t>{101});
}

TEST_F(Glitch, PressesOnTheLargestCounterDoNotOverflow) {
    build({.with_flash = false, .with_switch = true, .switch_active = false, .x = 2147483647});
    press(10);
    EXPECT_EQ(glitch->x, 2147483647);
    show(20, "Switch", true);
    EXPECT_EQ(glitch->x, 1) << "wrapped as any value from 3 on";
}

TEST_F(Glitch, DeactivatedDuringThePulseTheSwitchKeepsTheEffectOnAfterTheNextActivation) {
    build({.with_flash = false, .with_switch = true});
    press(10);
    show(20, "Switch", false);  // OOP stopped, x stays 2
    show(200, "Switch", true);
    EXPECT_EQ(glitch->x, 2);
    EXPECT_EQ(on_frames(200, 260), span(200, 260));
}

TEST_F(Glitch, TheSwitchOverridesTheFlashOnTheSameCamera) {
    build({.with_switch = true});
    show(10, "Flash", true);
    // The flash switches on in 130's routine phase; the hook of 131 undoes it.
    EXPECT_EQ(on_frames(10, 300), std::vector<std::uint64_t>{130});
    press(301);  // x 2: held on
    // The deactivation switches it off as the frame's events arrive; the
    // switch's hook of that same frame switches it on again.
    show(302, "Flash", false);
    EXPECT_EQ(on_frames(302, 331), span(302, 331));
}

TEST_F(Glitch, TheSwitchFailsEachFrameItHoldsACameraWithoutTheEffect) {
    build({.with_flash = false, .with_switch = true, .x = 0, .with_effect = false});
    f.run_through(50);
    EXPECT_TRUE(f.errors().empty()) << "x below 1 touches nothing";
    at_frame(51, [this] { glitch->x = 1; });
    f.run_through(60);
    EXPECT_EQ(f.errors().size(), 10u);
    EXPECT_EQ(f.errors().front(), "error: Switch OnOffCamGlitch.update: no CameraGlitch on Cam");
}

}  // namespace
