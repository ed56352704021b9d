/*
 * Runs the splash components, the scene loader and the restart key frame by frame at 60 frames per
 * second and checks on which frame each effect lands. Fixtures build a scene in a callback, keep
 * pointers to its components, then advance with run_through, which names the last frame to run, or
 * frames, which adds a number of frames. Numbering starts at 0, so a wait of two seconds begun in
 * frame 0 ends in frame 120. Results are read from the log, the fill amounts, the active scene
 * index and the controller's x.
 */
#include <gtest/gtest.h>

#include "shell/app_fixture.hpp"
#include "shell/menu_controller.hpp"
#include "shell/splash.hpp"
#include "support/case_name.hpp"

namespace {

using shell::ImageCicle2;
using shell::ImageSicle;
using shell::MainUIManager;
using testing_support::AppFixture;

// Matches whole lines and keeps one entry per line in log order, so two equal lines in one frame
// would show up as a repeated frame number.
std::vector<std::uint64_t> frames_of(const host::Log& log, std::string_view text) {
    std::vector<std::uint64_t> out;
    for (const host::LogLine& l : log.captured())
        if (l.text == text) out.push_back(l.frame);
    return out;
}

// Gives the loaders a further scene to switch to; the scene built by the main callback has index 0
// and those in the list follow from 1.
void empty_scene(host::Scene& s) {
    s.create_root("Main");
}

// ---- timed splash loader ----------------------------------------------------------

struct LoaderSetup {
    // Each step adds step / circle_time to the fill and the counter, then waits step seconds: the
    // defaults add 0.05 every 6 frames.
    float circle_time = 2.0f;
    float step = 0.1f;
    float fill = 0.0f;
};

// Scene 0 holds the logo with its loader and scene 1 is the load target, so an active index of 1
// means the loader has finished.
class TimedLoader : public ::testing::Test {
protected:
    void build(const LoaderSetup& s) {
        f.load(
            [&](host::Scene& scene) {
                auto& logo = scene.create_root("Canvas").create_child("Logo");
                auto& logo_image = logo.add_component<host::Image>();
                logo_image.set_fill_amount(s.fill);
                loader = &logo.add_component<ImageCicle2>();
                loader->Logo = &logo_image;
                loader->circleTime = s.circle_time;
                loader->step = s.step;
            },
            {empty_scene});
        image = f.at("Canvas/Logo").get_component<host::Image>();
    }
    // The frame at whose end the main scene was switched in, or -1.
    std::int64_t run_until_loaded(std::uint64_t last_frame) {
        for (;;) {
            f.frames(1);
            // Tested before the limit, so a load in last_frame itself still counts.
            if (f.runtime.scenes().active_index() == 1) return static_cast<std::int64_t>(f.frame());
            if (f.frame() >= last_frame) return -1;
        }
    }

    AppFixture f;
    ImageCicle2* loader = nullptr;
    host::Image* image = nullptr;
};

TEST_F(TimedLoader, DefaultsLogTwentyStepsAndLoadAtTheTwentieth) {
    build({});
    // The first increment comes in frame 0, before any wait, and resume k in frame 6k. Frame 108
    // brings the 19th increment, 0.95, and frame 114 the 20th. The log line and the counter come
    // after the wait, so the load follows one step later, in frame 120.
    f.run_through(113);
    EXPECT_LT(image->fill_amount(), 1.0f);
    f.run_through(114);  // the 19th resume gives the 20th increment
    EXPECT_EQ(image->fill_amount(), 1.0f);
    f.run_through(119);
    EXPECT_EQ(f.runtime.scenes().active_index(), 0);
    f.run_through(120);
    EXPECT_EQ(f.runtime.scenes().active_index(), 1);

    std::vector<std::uint64_t> expected;
    for (std::uint64_t k = 1; k <= 20; ++k)
        expected.push_back(6 * k);
    EXPECT_EQ(frames_of(f.runtime_log(), "111"), expected);
    // Running on after the load shows that no further lines are written.
    f.frames(200);
    EXPECT_EQ(f.log_count("111"), 20u);
}

TEST_F(TimedLoader, PartlyFilledLogoIsFullEarlierButTheLoadWaitsForTheCounter) {
    build({.fill = 0.5f});
    // The 9th increment, in frame 48, gives 0.5 + 9 * 0.05 = 0.95. The fill is full by frame 60,
    // yet the counter starts from 0 whatever the fill and still needs 20 steps.
    f.run_through(48);
    EXPECT_LT(image->fill_amount(), 1.0f);
    f.run_through(60);
    EXPECT_EQ(image->fill_amount(), 1.0f);
    EXPECT_EQ(run_until_loaded(1000), 120);
    EXPECT_EQ(f.log_count("111"), 20u);
}

// For ExactQuarters, 0.25 / 1.0 takes four steps of 15 frames, so 4 lines and a load in frame 60.
// NegativeCircleTime waits 6 frames a step, giving 600 / 6 = 100 lines while its counter falls.
struct TimingCase {
    const char* name;
    float circle_time;
    float step;
    std::uint64_t last_frame;
    std::size_t lines;
    std::int64_t loaded_at;  // -1: never
};

class LoaderTiming : public TimedLoader, public ::testing::WithParamInterface<TimingCase> {};

TEST_P(LoaderTiming, LoadsWhenTheCounterReachesOne) {
    const TimingCase& c = GetParam();
    build({.circle_time = c.circle_time, .step = c.step});
    EXPECT_EQ(run_until_loaded(c.last_frame), c.loaded_at);
    EXPECT_EQ(f.log_count("111"), c.lines);
    EXPECT_TRUE(f.errors().empty());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, LoaderTiming,
    ::testing::Values(
        TimingCase{"Defaults", 2.0f, 0.1f, 1000, 20, 120},
        TimingCase{"ExactQuarters", 1.0f, 0.25f, 1000, 4, 60},
        // An infinite increment loads at the first step.
        TimingCase{"ZeroCircleTime", 0.0f, 0.1f, 1000, 1, 6},
        // A negative one never gets there.
        TimingCase{"NegativeCircleTime", -2.0f, 0.1f, 600, 100, -1},
        // No increment: a step every frame, never a load.
        TimingCase{"ZeroStep", 2.0f, 0.0f, 299, 299, -1},
        TimingCase{"NegativeStep", 2.0f, -0.1f, 299, 299, -1}),
    testing_support::CaseName{});
// clang-format on

TEST(SceneLoader, LoadsItsSceneAtStart) {
    AppFixture f;
    f.load(
        [](host::Scene& s) {
            s.create_root("Launch").add_component<shell::SceneLoader>().sceneNumber = 2;
        },
        {empty_scene, empty_scene});
    // Frame 0 alone is enough: the load is requested at start and takes effect by the end of that
    // frame.
    f.run_through(0);
    EXPECT_EQ(f.runtime.scenes().active_index(), 2);
}

TEST(TimeScale, ZeroFreezesBothFillsAndTheWaits) {
    AppFixture f;
    // Set before the load so that even frame 0 runs with frozen time.
    f.runtime.clock().set_time_scale(0.0f);
    f.load(
        [](host::Scene& s) {
            auto& canvas = s.create_root("Canvas");
            auto& timed = canvas.create_child("Timed");
            auto& a = timed.add_component<host::Image>();
            a.set_fill_amount(0.0f);
            timed.add_component<ImageCicle2>().Logo = &a;
            auto& grown = canvas.create_child("Grown");
            auto& b = grown.add_component<host::Image>();
            b.set_fill_amount(0.0f);
            grown.add_component<ImageSicle>().Logo = &b;
        },
        {empty_scene});
    f.frames(600);
    EXPECT_EQ(f.log_count("111"), 0u);
    // The timed loader makes its first increment before its first wait, so 0.05 is there and
    // stays. The other fill grows with scaled frame time and never leaves 0.
    EXPECT_EQ(f.at("Canvas/Timed").get_component<host::Image>()->fill_amount(), 0.05f);
    EXPECT_EQ(f.at("Canvas/Grown").get_component<host::Image>()->fill_amount(), 0.0f);
    EXPECT_EQ(f.runtime.scenes().active_index(), 0);
}

// ---- splash fill and hand-over --------------------------------------------------------

struct SplashSetup {
    bool logo_panel = true;
    bool on_panel = true;  // false: the splash fill sits outside the logo panel
    bool panel_active = true;
};

// The controller sits on the canvas, which ServerLogo points to, and the hand-over looks it up
// there, sets its x to 0 and then deactivates PanelLogo. No second scene is needed.
class SplashFill : public ::testing::Test {
protected:
    void build(const SplashSetup& s) {
        f.load([&](host::Scene& scene) {
            auto& canvas = scene.create_root("Canvas");
            ui = &canvas.add_component<MainUIManager>();
            for (int i = 0; i < 6; ++i)
                ui->PanelsMenu.emplace_back(
                    &canvas.create_child("Panel_" + std::to_string(i), false));
            ui->SoundOnIMG = &canvas.create_child("SoundOn");
            ui->SoundOffIMG = &canvas.create_child("SoundOff");
            auto& panel = canvas.create_child("PanelLogo", s.panel_active);
            // On the panel, the fill is switched off together with it; under Splash it outlives
            // the hand-over and keeps running.
            auto& holder = s.on_panel ? panel.create_child("Logo") : canvas.create_child("Splash");
            auto& image = holder.add_component<host::Image>();
            image.set_fill_amount(0.0f);
            fill = &holder.add_component<ImageSicle>();
            fill->Logo = &image;
            fill->logo_panel = s.logo_panel;
            fill->ServerLogo = &canvas;
            fill->PanelLogo = &panel;
            f.named(*fill);
            logo = &image;
        });
    }
    bool panel_active() { return f.at("Canvas/PanelLogo").active(); }

    AppFixture f;
    MainUIManager* ui = nullptr;
    ImageSicle* fill = nullptr;
    host::Image* logo = nullptr;
};

TEST_F(SplashFill, LogoIsFullAfterSixTenthsOfASecond) {
    build({.logo_panel = false});
    // Frame 0 adds nothing, so 36 frames of 1/60 s make up the 0.6 s.
    f.run_through(35);
    EXPECT_LT(logo->fill_amount(), 1.0f);
    f.run_through(36);
    EXPECT_EQ(logo->fill_amount(), 1.0f);
}

TEST_F(SplashFill, OnTheLogoPanelHandsOverOnceTwoSecondsAfterItBecameActive) {
    build({.panel_active = false});
    f.run_through(29);
    f.at("Canvas/PanelLogo").set_active(true);  // shown for frame 30
    // Frame 30 plus 120 frames of waiting gives 150; until then x keeps its initial -1.
    f.run_through(149);
    EXPECT_EQ(ui->x, -1);
    EXPECT_TRUE(panel_active());
    f.run_through(150);
    EXPECT_EQ(ui->x, 0);
    EXPECT_FALSE(panel_active());

    // A marker value: a routine left over from the frames after 30 would set x back to 0. The live
    // count of 0 confirms that none is still waiting.
    ui->x = 3;
    f.run_through(500);
    EXPECT_EQ(ui->x, 3);
    EXPECT_EQ(f.runtime.scheduler().live_count(), 0u);
    EXPECT_TRUE(f.errors().empty());
}

TEST_F(SplashFill, OutsideTheLogoPanelKeepsHandingOverEveryFrame) {
    // Each frame starts a routine of its own, and each resumes 120 frames later, so from frame 120
    // on one hand-over lands per frame.
    build({.on_panel = false});
    f.run_through(120);  // the routine of frame 0
    EXPECT_EQ(ui->x, 0);
    EXPECT_FALSE(panel_active());
    ui->x = 4;
    f.run_through(125);
    EXPECT_EQ(ui->x, 0);  // the routine of frame 5
    for (int frame = 126; frame < 130; ++frame) {
        ui->x = 4;
        f.run_through(static_cast<std::uint64_t>(frame));
        EXPECT_EQ(ui->x, 0) << "frame " << frame;
    }
}

TEST_F(SplashFill, WithoutTheFlagOnlyFills) {
    build({.logo_panel = false});
    f.frames(600);
    EXPECT_EQ(ui->x, -1);
    EXPECT_TRUE(panel_active());
    EXPECT_EQ(logo->fill_amount(), 1.0f);
    // No routine was started, so none can be pending.
    EXPECT_EQ(f.runtime.scheduler().live_count(), 0u);
}

struct BrokenCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table must not capture anything.
    void (*breakage)(ImageSicle&);
    std::int32_t x_after;
    const char* error;  // the line logged at frame 200
};

class BrokenSplashFill : public SplashFill, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenSplashFill, AbandonsOnlyTheFailingStep) {
    const BrokenCase& c = GetParam();
    build({});
    // Applied after the scene is built but before the first run_through, so the component meets
    // the broken reference from its first update.
    c.breakage(*fill);
    f.named(*fill);
    f.run_through(199);
    // Taken after frame 199 so that only frame 200 is measured. With NoLogo that frame's error
    // comes from its update; in the other two cases it comes from the routine started in frame 80.
    const std::size_t before = f.errors().size();
    f.run_through(200);
    ASSERT_EQ(f.errors().size(), before + 1);  // one failure per frame
    EXPECT_EQ(f.errors().back(), c.error);
    EXPECT_EQ(ui->x, c.x_after);
    // Deactivating the panel is the last step of the hand-over, so no failure here gets that far.
    EXPECT_TRUE(panel_active());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenSplashFill,
    ::testing::Values(
        // Failing before the routine starts: no hand-over at all.
        BrokenCase{"NoLogo", [](ImageSicle& s) { s.Logo = nullptr; }, -1,
                   "error: Canvas/PanelLogo/Logo ImageSicle.update: missing reference 'Logo': not set"},
        BrokenCase{"NoController", [](ImageSicle& s) { s.ServerLogo = s.PanelLogo; }, -1,
                   "error: Canvas/PanelLogo/Logo ImageSicle.LogoIE: no MainUIManager on Canvas/PanelLogo"},
        // The step is written, the panel stays: every routine fails in turn.
        BrokenCase{"NoPanel", [](ImageSicle& s) { s.PanelLogo = nullptr; }, 0,
                   "error: Canvas/PanelLogo/Logo ImageSicle.LogoIE: missing reference 'PanelLogo': not set"}),
    testing_support::CaseName{});
// clang-format on

// ---- restart key ------------------------------------------------------------------------

TEST(SpaceHelp, EveryFrameWithSpaceHeldRequestsTheLaunchScene) {
    AppFixture f;
    auto with_key = [](host::Scene& s) { s.create_root("Keys").add_component<shell::SpaceHelp>(); };
    // Both scenes carry the component, so the key works in scene 1 and goes on working in the
    // launch scene after each reload.
    f.load(with_key, {with_key});
    ASSERT_TRUE(f.runtime.begin(1));  // between frames: switch at once
    // Read after the switch to scene 1, so that one is not counted.
    const std::uint64_t switches = f.runtime.scenes().switches();
    f.run_through(9);
    EXPECT_EQ(f.runtime.scenes().switches(), switches);
    f.runtime.input().set_key("space", true);
    f.run_through(10);
    EXPECT_EQ(f.runtime.scenes().active_index(), 0);
    f.run_through(12);  // held, not pressed again: the launch scene reloads each frame
    // Frames 10, 11 and 12 each make one switch, even though scene 0 is already active for the
    // last two.
    EXPECT_EQ(f.runtime.scenes().switches(), switches + 3);
    f.runtime.input().set_key("space", false);
    f.run_through(20);
    EXPECT_EQ(f.runtime.scenes().switches(), switches + 3);
}

}  // namespace
