#include <gtest/gtest.h>

#include "sequences/content_reveal.hpp"
#include "sequences/sequence_fixture.hpp"
#include "support/case_name.hpp"

namespace {

using sequences::ActiveManager;
using testing_support::SequenceFixture;

constexpr int kNever = SequenceFixture::kNever;
constexpr int kFound = 10;  // the content root is shown in this frame

struct Flags {
    bool wait_2 = false;
    bool wait_3 = false;
    bool MyGlitch = false;
    bool wait_cards_cards = false;
    bool no_cards = false;
};

// A content root carrying the reveal, and the six objects it stages as
// roots of their own, so their flags read directly.
class ContentReveal : public testing_support::StagedSequence {
protected:
    void build(const Flags& flags, const std::vector<std::string>& unset = {}) {
        f.load([&](host::Scene& scene) {
            auto& content = scene.create_root("Content", false);
            reveal = &content.add_component<ActiveManager>();
            auto& stage = scene.create_root("Stage");
            auto object = [&](const std::string& name, bool active) -> host::Object* {
                auto& o = stage.create_child(name, active);
                for (const auto& u : unset)
                    if (u == name) return nullptr;
                return &o;
            };
            reveal->OnePart = object("OnePart", false);
            reveal->BlackScreen = object("BlackScreen", false);
            reveal->Borders = object("Borders", false);
            reveal->Info = object("Info", true);
            reveal->White_Glitch = object("White_Glitch", false);
            reveal->Black_Glitch = object("Black_Glitch", false);
            reveal->wait_2 = flags.wait_2;
            reveal->wait_3 = flags.wait_3;
            reveal->MyGlitch = flags.MyGlitch;
            reveal->wait_cards_cards = flags.wait_cards_cards;
            reveal->no_cards = flags.no_cards;
            f.named(*reveal);
        });
        f.watch({"Stage/OnePart", "Stage/BlackScreen", "Stage/Borders", "Stage/Info",
                 "Stage/White_Glitch", "Stage/Black_Glitch"});
    }

    ActiveManager* reveal = nullptr;
};

// Frames after the found frame, at 60 fps. `borders_again`: Borders, hidden
// by something else right after the black screen, is shown again there.
struct TimelineCase {
    const char* name;
    Flags flags;
    int black;          // step 5
    int borders_again;  // step 7, 9 or 13
    int info;           // first showing: step 7, 15 or 17
    int glitch;         // Black_Glitch shown at step 15 (kNever with wait_3)
    int end;            // step 19
};

class Timeline : public ContentReveal, public ::testing::WithParamInterface<TimelineCase> {};

TEST_P(Timeline, StagesTheObjectsOnTheFrame) {
    const TimelineCase& c = GetParam();
    build(c.flags);
    found(kFound);
    const int black = kFound + c.black;
    f.set_active_at(static_cast<std::uint64_t>(black + 1), "Stage/Borders", false);
    f.run_through(static_cast<std::uint64_t>(kFound + c.end + 10));

    EXPECT_EQ(on("OnePart"), kFound);
    EXPECT_EQ(off("Info"), kFound);
    EXPECT_EQ(on("BlackScreen"), black);
    EXPECT_EQ(on("Borders"), black);
    EXPECT_EQ(off("OnePart"), black + 60);
    EXPECT_EQ(on("Borders", black + 2), kFound + c.borders_again);
    EXPECT_EQ(on("Info"), kFound + c.info);
    EXPECT_EQ(on("Black_Glitch"), c.glitch == kNever ? kNever : kFound + c.glitch);
    EXPECT_EQ(on("White_Glitch"), kNever);
    EXPECT_EQ(off("Black_Glitch"), c.glitch == kNever ? kNever : kFound + c.end);
    // Nothing after the end: the timeline does not loop.
    EXPECT_EQ(off("BlackScreen"), kNever);
    EXPECT_EQ(off("Info"), kFound);
    EXPECT_TRUE(f.errors().empty());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Flags, Timeline,
    ::testing::Values(
        TimelineCase{"Plain",            {},                                        150, 453, 471, 471, 651},
        TimelineCase{"Wait2",            {.wait_2 = true},                          150, 453, 477, 471, 657},
        TimelineCase{"NoCards",          {.no_cards = true},                        150, 453, 210, 471, 651},
        TimelineCase{"WaitCards",        {.wait_cards_cards = true},                282, 585, 603, 603, 783},
        TimelineCase{"Wait3",            {.wait_3 = true},                           60, 312, 381, kNever, 561},
        TimelineCase{"Wait3Wait2",       {.wait_2 = true, .wait_3 = true},           60, 312, 381, kNever, 567},
        TimelineCase{"Wait3WaitCards",   {.wait_3 = true, .wait_cards_cards = true}, 192, 252, 513, kNever, 693},
        TimelineCase{"WaitCardsNoCards", {.wait_cards_cards = true, .no_cards = true}, 282, 585, 342, 603, 783}),
    testing_support::CaseName{});
// clang-format on

TEST_F(ContentReveal, LostDuringTheBlackScreenHidesItAndReplaysFromTheStart) {
    build({});
    found(kFound);
    lost(kFound + 160);
    f.set_active_at(kFound + 300, "Stage/Info", true);  // switched on by something else
    found(kFound + 400);
    f.run_through(kFound + 400 + 300);
    EXPECT_EQ(off("BlackScreen"), kFound + 160);
    EXPECT_EQ(off("Borders"), kFound + 160);
    // The part keeps the state it had until the replay's step 7.
    EXPECT_EQ(on("OnePart"), kFound);
    EXPECT_EQ(off("OnePart"), kFound + 400 + 210);
    EXPECT_EQ(on("BlackScreen", kFound + 161), kFound + 400 + 150);
    EXPECT_EQ(off("Info", kFound + 1), kFound + 400);  // the replay's step 1
}

TEST_F(ContentReveal, GlitchOverlaysLeftOnByALostStayUntilALaterRunSwitchesThemOff) {
    build({.MyGlitch = true});
    found(kFound);
    lost(kFound + 100);  // the white flash is up
    found(kFound + 200);
    lost(kFound + 200 + 500);  // between steps 15 and 19: the black glitch is up
    found(kFound + 800);
    f.run_through(kFound + 800 + 660);

    EXPECT_EQ(on("White_Glitch"), kFound + 18);
    // Not the lost, but the second run's flash switches it off.
    EXPECT_EQ(off("White_Glitch"), kFound + 200 + 258);
    EXPECT_EQ(on("Black_Glitch"), kFound + 200 + 471);
    // The third run's step 19, not its step 15, switches it off.
    EXPECT_EQ(off("Black_Glitch"), kFound + 800 + 651);
    EXPECT_EQ(on("Black_Glitch", kFound + 200 + 472), kNever);
}

TEST_F(ContentReveal, StartA1RunsAnotherTimelineBesideTheFirst) {
    build({.no_cards = true});
    found(kFound);
    f.in_frame(kFound + 300, [&] { ASSERT_TRUE(host::call_operation(*reveal, "StartA1")); });
    f.run_through(kFound + 300 + 700);

    EXPECT_EQ(on("Info"), kFound + 210);  // the first run, no_cards
    // The new run's step 1 shows the part again and hides the info ...
    EXPECT_EQ(on("OnePart", kFound + 1), kFound + 300);
    EXPECT_EQ(off("Info", kFound + 211), kFound + 300);
    // ... the older run's step 9 hides the part, its step 17 shows the info.
    EXPECT_EQ(off("OnePart", kFound + 301), kFound + 402);
    EXPECT_EQ(on("Info", kFound + 301), kFound + 471);
    // The newer run shows the black screen, and the first run's end does not
    // end it: the glitch goes off at each run's step 19.
    EXPECT_EQ(off("Black_Glitch"), kFound + 651);
    EXPECT_EQ(on("Black_Glitch", kFound + 652), kFound + 300 + 471);
    EXPECT_EQ(off("Black_Glitch", kFound + 652), kFound + 300 + 651);
}

TEST_F(ContentReveal, StartA1OnAnInactiveObjectOnlyLogs) {
    build({});
    f.in_frame(5, [&] { ASSERT_TRUE(host::call_operation(*reveal, "StartA1")); });
    f.run_through(400);
    EXPECT_EQ(on("OnePart"), kNever);
    EXPECT_EQ(off("Info"), kNever);
    EXPECT_EQ(f.runtime.scheduler().live_count(), 0u);
}

TEST_F(ContentReveal, WaitsFollowTheTimeScale) {
    build({.MyGlitch = true});
    f.in_frame(1, [&] { f.runtime.clock().set_time_scale(0.5f); });
    found(kFound);
    f.run_through(kFound + 700);
    EXPECT_EQ(on("White_Glitch"), kFound + 36);
    EXPECT_EQ(on("BlackScreen"), kFound + 300);
    EXPECT_EQ(off("OnePart"), kFound + 420);
}

// An unset reference ends the routine that uses it; the other routine and
// the hooks go on.
TEST_F(ContentReveal, AnUnsetReferenceEndsOnlyItsOwnRoutine) {
    build({.MyGlitch = true}, {"Info"});
    found(kFound);
    f.run_through(kFound + 300);
    EXPECT_EQ(on("OnePart"), kNever);  // step 1 hides Info first
    EXPECT_EQ(on("BlackScreen"), kNever);
    EXPECT_EQ(on("White_Glitch"), kFound + 18);
    EXPECT_EQ(off("White_Glitch"), kFound + 258);
    ASSERT_EQ(f.errors().size(), 1u);
    EXPECT_EQ(f.errors()[0],
              "error: Content ActiveManager.A_Details: missing reference 'Info': not set");
}

TEST_F(ContentReveal, AnUnsetGlitchStopsTheTimelineOnlyWhereItIsUsed) {
    build({.wait_3 = true}, {"Black_Glitch"});
    found(kFound);
    f.run_through(kFound + 600);
    EXPECT_EQ(on("Info"), kFound + 381);  // step 15 with wait_3 needs no glitch
    ASSERT_EQ(f.errors().size(), 1u);     // step 19
    EXPECT_EQ(f.errors()[0],
              "error: Content ActiveManager.A_Details: missing reference 'Black_Glitch': not set");
}

// Counts its own activation and deactivation hooks.
struct HookCounter final : host::Component {
    int enables = 0;
    int disables = 0;
    void on_enable() override { ++enables; }
    void on_disable() override { ++disables; }
};

// The reveal hides two objects from inside the content root's deactivation:
// the rest of the content still sees its deactivation hooks.
TEST(ContentRevealInsideItsContent, HidingFromTheLostLeavesTheRestOfTheLostWhole) {
    SequenceFixture f;
    HookCounter* on_black_screen = nullptr;
    HookCounter* after = nullptr;
    f.load([&](host::Scene& scene) {
        auto& content = scene.create_root("Content", false);
        auto& reveal = content.add_component<ActiveManager>();
        reveal.OnePart = &content.create_child("OnePart", false);
        reveal.BlackScreen = &content.create_child("BlackScreen", false);
        reveal.Borders = &content.create_child("Borders", false);
        reveal.Info = &content.create_child("Info", false);
        reveal.Black_Glitch = &content.create_child("Black_Glitch", false);
        on_black_screen = &reveal.BlackScreen->add_component<HookCounter>();
        after = &content.create_child("After").add_component<HookCounter>();
    });
    f.set_active_at(kFound, "Content", true);
    f.set_active_at(kFound + 200, "Content", false);  // during the black screen
    f.run_through(kFound + 210);
    EXPECT_EQ(on_black_screen->enables, 1);
    EXPECT_EQ(on_black_screen->disables, 1);
    EXPECT_EQ(after->enables, 1);
    EXPECT_EQ(after->disables, 1);
    EXPECT_FALSE(f.at("Content/BlackScreen").active());
    EXPECT_TRUE(f.errors().empty());
}

}  // namespace
