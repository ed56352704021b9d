#include <gtest/gtest.h>

#include "host/renderer.hpp"
#include "shell/app_fixture.hpp"
#include "support/case_name.hpp"
#include "targets/found_lost.hpp"

namespace {

using targets::LostFound;
using testing_support::AppFixture;

// One image target "A" with its reaction, next to an AR camera. The
// reaction's objects sit under the target (content, info button) and on a
// canvas (scan hint, camera effects).
struct TargetSetup {
    bool tracking = true;
    bool content_active = false;
    bool button_active = false;
    bool one_time = false;
    bool try_to_scan = false;
    bool need_aceao = false;
    bool with_event_source = true;
};

class FoundLost : public ::testing::Test {
protected:
    void build(const TargetSetup& s) {
        f.load([&](host::Scene& scene) {
            scene.create_root("ARCamera")
                .add_component<host::TrackingBehaviour>()
                .set_enabled(s.tracking);
            auto& canvas = scene.create_root("Canvas");
            canvas.create_child("Scan");
            canvas.create_child("Effects", false);
            auto& target = scene.create_root("Target_A");
            if (s.with_event_source) target.add_component<host::ImageTarget>().targetName = "A";
            target.create_child("Content", s.content_active).create_child("Model");
            target.create_child("Info", s.button_active);
            reaction = &target.add_component<LostFound>();
            reaction->myObject = target.find("Content");
            reaction->myButtonInfo = target.find("Info");
            reaction->PanelInfo_SCAN = canvas.find("Scan");
            reaction->AR_Camera_Effects_And_Others = canvas.find("Effects");
            reaction->OneTime = s.one_time;
            reaction->TryToScan = s.try_to_scan;
            reaction->need_ACEAO = s.need_aceao;
            f.named(*reaction);
        });
    }
    void in_view(bool v) { f.runtime.ar().set_in_view("A", v); }

    bool content() { return f.active("Target_A/Content"); }
    bool button() { return f.active("Target_A/Info"); }

    AppFixture f;
    LostFound* reaction = nullptr;
};

// A lost before any found: the first tracking status of a target out of view,
// or a lost forced by the menu controller.
struct EarlyLostCase {
    const char* name;
    TargetSetup setup;
    bool forced;
    bool content_after;
    bool button_after;
};

class EarlyLost : public FoundLost, public ::testing::WithParamInterface<EarlyLostCase> {};

TEST_P(EarlyLost, LeavesTheAuthoredStateAsDefined) {
    const EarlyLostCase& c = GetParam();
    TargetSetup s = c.setup;
    s.tracking = !c.forced;
    build(s);
    if (c.forced) {
        ASSERT_TRUE(host::call_operation(*reaction, "Lost"));
    }
    f.frames(1);
    EXPECT_EQ(content(), c.content_after);
    EXPECT_EQ(button(), c.button_after);
    EXPECT_EQ(reaction->TryToScan, c.setup.try_to_scan);  // a lost never marks it found
    EXPECT_TRUE(f.active("Canvas/Scan"));
    EXPECT_TRUE(f.errors().empty());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, EarlyLost,
    ::testing::Values(
        // An ordinary target hides content and button that were authored shown.
        EarlyLostCase{"OrdinaryFirstStatus", {.content_active = true, .button_active = true}, false, false, false},
        EarlyLostCase{"OrdinaryForced", {.content_active = true, .button_active = true}, true, false, false},
        // Content that stays: the button shows, the content is left alone.
        EarlyLostCase{"OneTimeHiddenFirstStatus", {.one_time = true}, false, false, true},
        EarlyLostCase{"OneTimeShownFirstStatus", {.content_active = true, .one_time = true}, false, true, true},
        EarlyLostCase{"OneTimeForced", {.one_time = true}, true, false, true},
        // Authored as found before: the content shows without any found event.
        EarlyLostCase{"OneTimeTryToScanFirstStatus", {.one_time = true, .try_to_scan = true}, false, true, true},
        EarlyLostCase{"OneTimeTryToScanForced", {.one_time = true, .try_to_scan = true}, true, true, true}),
    testing_support::CaseName{});
// clang-format on

TEST_F(FoundLost, FoundShowsContentAndTheButtonForTwoSeconds) {
    build({});
    in_view(true);
    f.run_through(0);  // found in frame 0's event phase
    EXPECT_TRUE(content());
    EXPECT_TRUE(button());
    EXPECT_TRUE(reaction->TryToScan);
    EXPECT_FALSE(f.active("Canvas/Scan"));
    EXPECT_FALSE(f.active("Canvas/Effects"));  // need_ACEAO not set: never touched
    f.run_through(119);
    EXPECT_TRUE(button());
    f.run_through(120);
    EXPECT_FALSE(button());
    EXPECT_TRUE(content());

    in_view(false);
    f.run_through(121);
    EXPECT_FALSE(content());
    EXPECT_FALSE(f.active("Canvas/Scan"));  // the hint never comes back
    EXPECT_TRUE(reaction->TryToScan);
    EXPECT_TRUE(f.errors().empty());
}

TEST_F(FoundLost, CameraEffectsShowForFiveSecondsWhenAsked) {
    build({.need_aceao = true});
    f.frames(10);
    in_view(true);
    f.run_through(10);
    EXPECT_TRUE(f.active("Canvas/Effects"));
    in_view(false);  // a lost does not cut the burst short
    f.run_through(309);
    EXPECT_TRUE(f.active("Canvas/Effects"));
    f.run_through(310);
    EXPECT_FALSE(f.active("Canvas/Effects"));
}

TEST_F(FoundLost, RepeatedFoundIsHiddenByTheEarliestPendingRoutine) {
    build({});
    in_view(true);
    f.run_through(0);  // found at 0 s
    in_view(false);
    f.run_through(60);  // lost at 1 s
    EXPECT_FALSE(button());
    in_view(true);
    f.run_through(90);  // found at 1.5 s
    EXPECT_TRUE(button());
    f.run_through(119);
    EXPECT_TRUE(button());
    f.run_through(120);  // 2 s after the first found, not after the second
    EXPECT_FALSE(button());
    f.run_through(300);
    EXPECT_FALSE(button());
    EXPECT_EQ(f.runtime.scheduler().live_count(), 0u);
}

TEST_F(FoundLost, OneTimeContentShowsOnLostAfterFoundAndStays) {
    build({.one_time = true});
    in_view(true);
    f.run_through(0);
    EXPECT_FALSE(content());  // a found never activates it
    in_view(false);
    f.run_through(1);
    EXPECT_TRUE(content());
    EXPECT_TRUE(button());
    in_view(true);
    f.run_through(2);
    EXPECT_TRUE(content());
    in_view(false);
    f.run_through(3);
    EXPECT_TRUE(button());
    ASSERT_TRUE(host::call_operation(*reaction, "Lost"));
    f.run_through(200);
    EXPECT_TRUE(content());  // nothing of the reaction hides it again
    EXPECT_FALSE(button());  // the found's pending routine still hides the button
}

TEST_F(FoundLost, MissingEventSourceIsLoggedOnCreationAndForcedLostStillWorks) {
    build({.content_active = true, .button_active = true, .with_event_source = false});
    ASSERT_EQ(f.errors(), std::vector<std::string>{
                              "error: Target_A LostFound.on_create: no ImageTarget on Target_A"});
    EXPECT_FALSE(reaction->doeh);
    f.frames(5);
    EXPECT_TRUE(content());
    ASSERT_TRUE(host::call_operation(*reaction, "Lost"));
    EXPECT_FALSE(content());
    EXPECT_FALSE(button());
}

TEST_F(FoundLost, UnsetReferenceAbandonsTheRestOfFound) {
    build({});
    reaction->myButtonInfo = nullptr;
    f.named(*reaction);
    in_view(true);
    f.run_through(0);
    EXPECT_FALSE(f.active("Canvas/Scan"));  // done before the failure
    EXPECT_TRUE(reaction->TryToScan);
    EXPECT_FALSE(content());  // after it
    EXPECT_EQ(f.errors(),
              std::vector<std::string>{
                  "error: Target_A LostFound.Found: missing reference 'myButtonInfo': not set"});
}

}  // namespace

namespace {

// The event source switches every renderer on the target's object and below
// it, inside the content root or not, active or not: off on each lost status
// (the first one included), on at each found, before the reaction runs.
TEST_F(FoundLost, EventSourceSwitchesEveryRendererBelowTheTarget) {
    build({});
    host::Object& target = *f.scene().find("Target_A");
    auto& outside = target.create_child("Frame").add_component<host::MeshRenderer>();
    auto& inside = target.find("Content/Model")->add_component<host::MeshRenderer>();
    const auto drawn = [&] { return std::pair{outside.enabled(), inside.enabled()}; };

    f.run_through(0);  // first status, not in view: lost
    EXPECT_EQ(drawn(), std::pair(false, false));
    in_view(true);
    f.run_through(1);
    EXPECT_EQ(drawn(), std::pair(true, true));
    in_view(false);
    f.run_through(2);
    EXPECT_EQ(drawn(), std::pair(false, false));
    EXPECT_TRUE(f.errors().empty());
}

}  // namespace
