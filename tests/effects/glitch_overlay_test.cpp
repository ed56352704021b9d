/*
 * Tests GlitchEffect, an overlay that draws a random panel index each frame, flashes that panel,
 * swaps two images for three seconds and switches its own object off once time_ is spent.
 * OverlayRig builds the overlay beside the panels and images it controls, so their state can still
 * be read after it has gone off. Frames are given relative to S, the frame in which the overlay is
 * first shown, and 60 frames make one second. Several tests depend on routines being cut short by
 * the switch-off, which leaves panels and images as they were at that moment.
 */
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <vector>

#include "effects/glitch_overlay.hpp"
#include "effects/material_effects_fixture.hpp"
#include "support/case_name.hpp"

namespace {

using effects::GlitchEffect;
using testing_support::MaterialEffectsFixture;

constexpr std::uint64_t S = MaterialEffectsFixture::kShownAt;

struct OverlaySetup {
    float run_time = 4.0f;
    float z_fill = 0.0f;
    int panels = 6;
    // A fixed seed makes the random panel indices the same in each run.
    std::uint64_t seed = 1;
};

// Content/GlitchOverlay carries the overlay; its panels and images are its
// siblings, so hiding the overlay leaves them as they are.
struct OverlayRig {
    void build(const OverlaySetup& s) {
        // Seeding comes before the scene is built, so no draw can happen from an unseeded
        // generator.
        f.runtime.random().seed(s.seed);
        f.build([&](host::Object& content) {
            auto& canvas = content.create_child("Canvas");
            canvas.add_component<host::Canvas>();
            canvas.create_child("Img1");
            canvas.create_child("Img2", false);
            std::vector<host::ObjectRef> panels;
            for (int i = 0; i < s.panels; ++i) {
                auto& p = canvas.create_child("Panel" + std::to_string(i), false);
                // Panels 0 and 5 are the ones whose images the overlay fills and later enables, so
                // the others need no image.
                if (i == 0 || i == 5) p.add_component<host::Image>();
                panels.push_back(&p);
            }
            overlay = &canvas.create_child("GlitchOverlay").add_component<GlitchEffect>();
            overlay->Img1 = canvas.find("Img1");
            overlay->Img2 = canvas.find("Img2");
            overlay->time_ = s.run_time;
            overlay->Z_fill = s.z_fill;
            overlay->GlichPanel = panels;
            f.named(*overlay);
        });
    }
    host::Object& panel(int i) { return f.at("Content/Canvas/Panel" + std::to_string(i)); }
    host::Image& image(int i) { return panel(i).require_component<host::Image>(); }
    bool overlay_on() { return f.active("Content/Canvas/GlitchOverlay"); }
    bool img1() { return f.active("Content/Canvas/Img1"); }
    bool img2() { return f.active("Content/Canvas/Img2"); }
    // Looks up Panel0 to Panel5, so it is meant for rigs built with six panels.
    int panels_shown() {
        int n = 0;
        for (int i = 0; i < 6; ++i)
            n += panel(i).active() ? 1 : 0;
        return n;
    }

    MaterialEffectsFixture f;
    GlitchEffect* overlay = nullptr;
};

class GlitchOverlay : public ::testing::Test, public OverlayRig {};

// Exactly 0 and exactly 1 are replaced, by 0.2 and 0.8, and the other authored values are passed
// on. The image limits what it is given, so 1.5 reads back as 1.
struct FillCase {
    const char* name;
    float authored;
    float fill;
};

// clang-format off
const FillCase kFillCases[] = {
    {.name = "ZeroBecomesTwoTenths", .authored = 0.0f, .fill = 0.2f},
    {.name = "OneBecomesEightTenths", .authored = 1.0f, .fill = 0.8f},
    {.name = "HalfStays", .authored = 0.5f, .fill = 0.5f},
    {.name = "AboveOneStaysAndIsClampedByTheImage", .authored = 1.5f, .fill = 1.0f},
};
// clang-format on

class OverlayFill : public GlitchOverlay, public ::testing::WithParamInterface<FillCase> {};

TEST_P(OverlayFill, HoldsFromTheFirstFrame) {
    const FillCase& c = GetParam();
    build({.z_fill = c.authored});
    f.show();
    // The first two frames and a much later one show that the fill is in place at once and does
    // not drift.
    for (std::uint64_t k : {S, S + 1, S + 100}) {
        f.run_through(k);
        EXPECT_FLOAT_EQ(image(0).fill_amount(), c.fill) << k - S;
        EXPECT_FLOAT_EQ(image(5).fill_amount(), c.fill) << k - S;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, OverlayFill, ::testing::ValuesIn(kFillCases),
                         testing_support::CaseName{});

// The frame of the showing counts as the first, so 4 s is 240 frames and the overlay goes off in S
// + 239. Img1 returns when a swap ends in S + 180: the 3 s run goes off in S + 179, one frame too
// early, and leaves Img2 shown. The panel images are enabled in S + 60, which the two shortest
// runs do not reach.
struct RunCase {
    const char* name;
    float run_time;
    std::uint64_t off_after;  // frames after S in which the overlay switches off
    bool img1_after;          // Img1 shown (and Img2 hidden) once it is off
    bool images_enabled;      // panels 0 and 5 draw their images afterwards
};

// clang-format off
const RunCase kRunCases[] = {
    {.name = "FourSeconds", .run_time = 4.0f, .off_after = 239, .img1_after = true, .images_enabled = true},
    {.name = "ThreeSecondsNoSwapEnds", .run_time = 3.0f, .off_after = 179, .img1_after = false, .images_enabled = true},
    {.name = "HalfSecond", .run_time = 0.5f, .off_after = 29, .img1_after = false, .images_enabled = false},
    {.name = "ZeroOneFrame", .run_time = 0.0f, .off_after = 0, .img1_after = true, .images_enabled = false},
};
// clang-format on

class OverlayRun : public GlitchOverlay, public ::testing::WithParamInterface<RunCase> {};

TEST_P(OverlayRun, SwitchesItselfOffWhenItsTimeIsSpent) {
    const RunCase& c = GetParam();
    build({.run_time = c.run_time});
    f.show();
    // With a run time of 0 the overlay goes off in S itself, so there is no earlier frame in which
    // it was on.
    if (c.off_after > 0) {
        f.run_through(S + c.off_after - 1);
        EXPECT_TRUE(overlay_on());
    }
    f.run_through(S + c.off_after);
    EXPECT_FALSE(overlay_on());
    // Compared with a tolerance because subtracting frame times in floating point need not end at
    // exactly 0.
    EXPECT_LE(overlay->time_, GlitchEffect::kSpentTolerance);
    // Ten seconds after the showing, long enough for a leftover one-second or three-second wait to
    // show its effect.
    f.run_through(S + 600);
    EXPECT_EQ(img1(), c.img1_after);
    EXPECT_EQ(img2(), c.run_time > 0.0f && !c.img1_after);
    EXPECT_EQ(image(0).enabled(), c.images_enabled);
    EXPECT_EQ(image(5).enabled(), c.images_enabled);
    // Flashes still waiting at the switch-off never get to hide their panel, so at least one stays
    // shown.
    EXPECT_GE(panels_shown(), 1);
    // Nothing of the overlay is left waiting.
    EXPECT_EQ(f.runtime.scheduler().live_count(), 0u);
    EXPECT_TRUE(f.errors().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, OverlayRun, ::testing::ValuesIn(kRunCases),
                         testing_support::CaseName{});

TEST_F(GlitchOverlay, ImagesSwapForThreeSecondsThenTheFirstComesBack) {
    // The 4 s run lasts past S + 180, so the first swap can finish.
    build({});
    f.show();
    f.run_through(S);
    EXPECT_FALSE(img1());
    EXPECT_TRUE(img2());
    // Panels 0 and 5 draw their images from 1 s on.
    f.run_through(S + 59);
    EXPECT_FALSE(image(0).enabled());
    f.run_through(S + 60);
    EXPECT_TRUE(image(0).enabled());
    EXPECT_TRUE(image(5).enabled());
    // The swap started in frame S ends in S + 180, after that frame's hook
    // has started another: the ending one shows Img1 last.
    f.run_through(S + 179);
    EXPECT_FALSE(img1());
    f.run_through(S + 180);
    EXPECT_TRUE(img1());
    EXPECT_FALSE(img2());
}

TEST_F(GlitchOverlay, AFlashHidesThePanelDrawnInTheFrameItEnds) {
    build({});
    f.show();
    for (std::uint64_t k = S; k < S + 120; ++k) {
        f.run_through(k);
        // Checked with ASSERT because the index is used below to look up a panel.
        ASSERT_GE(overlay->x, 0);
        ASSERT_LE(overlay->x, 5);
        // Before the first flash ends (S + 18) the drawn panel stays shown;
        // from then on the ending flash hides it in the same frame.
        EXPECT_EQ(panel(overlay->x).active(), k < S + 18) << "frame S + " << k - S;
    }
}

TEST_F(GlitchOverlay, EveryIndexIsDrawnAndASeedRepeatsTheSequence) {
    auto draws = [](std::uint64_t seed) {
        // Each call has its own rig, so the runs share neither the random generator nor the clock.
        OverlayRig o;
        // 100 s is 6000 frames, so the overlay stays on for all 600 draws.
        o.build({.run_time = 100.0f, .seed = seed});
        o.f.show();
        std::vector<int> xs;
        std::array<int, 6> counts{};
        for (std::uint64_t k = S; k < S + 600; ++k) {
            o.f.run_through(k);
            xs.push_back(o.overlay->x);
            // at() throws on an index outside 0 to 5 and so also guards the range.
            ++counts.at(static_cast<std::size_t>(o.overlay->x));
        }
        for (int n : counts)
            EXPECT_GT(n, 60);  // 100 expected each
        return xs;
    };
    EXPECT_EQ(draws(7), draws(7));
    EXPECT_NE(draws(7), draws(8));
}

TEST_F(GlitchOverlay, EveryLaterShowingLastsOneFrameAndLeavesOnePanelMore) {
    build({});
    f.show();
    f.run_through(S + 300);
    ASSERT_FALSE(overlay_on());
    // time_ is not refilled by a new showing, so the overlay finds it spent and goes off in the
    // same frame. The flash begun in that frame is cut short, which leaves its panel shown.
    for (std::uint64_t again : {S + 400, S + 500}) {
        f.hide();
        f.run_through(again - 1);
        f.show();
        f.run_through(again);
        EXPECT_FALSE(overlay_on());
        EXPECT_TRUE(panel(overlay->x).active());
        EXPECT_TRUE(img1());  // no swap starts any more
        EXPECT_FALSE(img2());
        EXPECT_TRUE(image(0).enabled());
    }
    EXPECT_EQ(f.runtime.scheduler().live_count(), 0u);
    EXPECT_TRUE(f.errors().empty());
}

TEST_F(GlitchOverlay, HiddenBeforeOneSecondPanelImagesStayDisabledForGood) {
    build({});
    f.show();
    // Half a second in, before the images are enabled in S + 60.
    f.run_through(S + 29);
    f.next_frame_starts_with([this] { f.at("Content/Canvas/GlitchOverlay").set_active(false); });
    f.run_through(S + 100);
    f.next_frame_starts_with([this] { f.at("Content/Canvas/GlitchOverlay").set_active(true); });
    // The first stretch used 30 of the 240 frames, so the second, from S + 101, has 210 left and
    // ends near S + 310. That is well over a second, yet the images stay off: the wait that
    // enables them is not begun again.
    f.run_through(S + 400);
    EXPECT_FALSE(overlay_on());
    EXPECT_FALSE(image(0).enabled());
    EXPECT_FALSE(image(5).enabled());
}

TEST_F(GlitchOverlay, TooFewPanelsFailStepsButTheOverlayStillSwitchesOffOnTime) {
    build({.panels = 5});
    f.show();
    f.run_through(S + 238);
    EXPECT_TRUE(overlay_on());
    f.run_through(S + 239);
    EXPECT_FALSE(overlay_on());
    // The start hook fails at panel 5, and so does every frame's step 7.
    const auto errors = f.errors();
    // One error from the start hook and one for each of the 240 frames from S to S + 239. This is
    // a lower bound, so further failures in a frame do not break the test.
    EXPECT_GE(errors.size(), 241u);
    EXPECT_NE(errors.front().find("GlitchEffect.start"), std::string::npos) << errors.front();
    EXPECT_NE(errors.front().find("GlichPanel has 5 entries, no index 5"), std::string::npos);
}

}  // namespace
