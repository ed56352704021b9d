/*
 * Runs small timed components on a 60 frames a second clock and checks the exact frame in which
 * each one shows, hides or destroys an object. A test builds a scene with the component on
 * Root/Holder, then alternates run_through(), which only moves forward, with direct set_active()
 * calls that take effect at once and count as made in the frame just run. Expected frames are
 * seconds times 60, rounded up to a whole frame: 1.26 s is 75.6, so 76. Many tests end by checking
 * that no routine is left running and no error was logged.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "sequences/text_toggle_fixture.hpp"
#include "sequences/timed_toggles.hpp"
#include "support/case_name.hpp"

namespace {

using namespace sequences;
using testing_support::HookCounter;
using testing_support::HookTally;
using testing_support::TextToggleFixture;

// Frames [first, end) in which a condition held at the end of the frame.
using Spans = std::vector<std::pair<std::uint64_t, std::uint64_t>>;

class Toggles : public ::testing::Test {
protected:
    // "Root" with the component's object "Root/Holder" and siblings for the
    // objects it switches.
    template <class T>
    T& build(const std::function<void(host::Object& root, T&)>& wire, bool holder_active = true) {
        // Filled in by the callback, which has run by the time load() returns. The fields are
        // wired inside the same callback so that they are set before the component's first hook
        // reads them.
        T* made = nullptr;
        f.load([&](host::Scene& scene) {
            auto& root = scene.create_root("Root");
            made = &root.create_child("Holder", holder_active).add_component<T>();
            wire(root, *made);
            f.named(*made);
        });
        return *made;
    }
    // Takes the parents into account, so an object whose own flag is on still reads as hidden
    // under a hidden ancestor.
    bool active(const std::string& path) { return f.at(path).active_in_hierarchy(); }

    HookTally tally;  // before the runtime: counters write to it until the runtime is gone
    TextToggleFixture f;
};

// ---- two-part switch ------------------------------------------------------------------

void wire_switch(host::Object& root, OnOff& c) {
    // Both parts start in the reverse of the first step's state, so the checks at frame 0 prove
    // that the component wrote each of them.
    c.Part1 = &root.create_child("Part1", false);
    c.Part2 = &root.create_child("Part2", true);
}

TEST_F(Toggles, SwitchShowsThePartsInTurnTwoSecondsApart) {
    build<OnOff>(wire_switch);
    f.run_through(0);
    EXPECT_TRUE(active("Root/Part1"));
    EXPECT_FALSE(active("Root/Part2"));
    f.run_through(119);
    EXPECT_TRUE(active("Root/Part1"));
    f.run_through(120);
    EXPECT_FALSE(active("Root/Part1"));
    EXPECT_TRUE(active("Root/Part2"));
}

// The holder is off from frame 60 to 90, inside the 120-frame wait. The routine is dropped and
// showing the holder again starts no new one, so the parts keep the state of the first step for
// good.
TEST_F(Toggles, SwitchInterruptedInItsFirstTwoSecondsNeverFinishes) {
    build<OnOff>(wire_switch);
    f.run_through(60);
    f.at("Root/Holder").set_active(false);
    f.run_through(90);
    f.at("Root/Holder").set_active(true);
    f.run_through(600);
    EXPECT_TRUE(active("Root/Part1"));
    EXPECT_FALSE(active("Root/Part2"));
    EXPECT_EQ(f.runtime.scheduler().live_count(), 0u);
}

// ---- repeating flash ------------------------------------------------------------------

struct FlashCase {
    const char* name;
    bool time_minimum;
    std::uint64_t set_minimum_after;  // 0: never
    Spans spans;
};

class Flash : public Toggles, public ::testing::WithParamInterface<FlashCase> {};

// Spans are read at the end of each frame, so a hide and show within one step cannot be seen
// there. The hook counts are what reveal the reactivations inside a span.
TEST_P(Flash, ShowsPahForTheLastFourTenthsOfEachCycleWithSevenReactivations) {
    const FlashCase& c = GetParam();
    auto& flash = build<PahPahPah>([&](host::Object& root, PahPahPah& p) {
        auto& pah = root.create_child("Pah", false);
        pah.add_component<HookCounter>(tally);
        p.Pah = &pah;
        p.time_minimum = c.time_minimum;
    });
    Spans seen;
    bool was = false;
    // Runs through the last expected end, because a span is only closed by the first frame that
    // ends hidden. Until then its end holds the placeholder 0.
    for (std::uint64_t k = 0; k <= c.spans.back().second; ++k) {
        // Sets the flag between frames 30 and 31, while the first 78-frame wait is still running.
        // The shorter wait is then added to it, 78 + 76 = 154, and later cycles use the shorter
        // one alone: 178 + 76 = 254.
        if (c.set_minimum_after != 0 && k == c.set_minimum_after + 1) flash.time_minimum = true;
        f.run_through(k);
        const bool now = active("Root/Pah");
        if (now && !was) seen.push_back({k, 0});
        if (!now && was) seen.back().second = k;
        was = now;
    }
    EXPECT_EQ(seen, c.spans);
    // Each span has one showing plus seven reactivations, so 8 enables, and seven hides inside it
    // plus the closing one, so 8 disables. Plain has four spans and expects 32 of each.
    EXPECT_EQ(tally.enables, static_cast<int>(8 * c.spans.size()));
    EXPECT_EQ(tally.disables, static_cast<int>(8 * c.spans.size()));
    EXPECT_TRUE(f.errors().empty());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, Flash,
    ::testing::Values(
        // 1.3 s = 78 frames, then 8 waits of 3 frames: 102 frames a cycle.
        FlashCase{.name = "Plain", .time_minimum = false, .set_minimum_after = 0,
                  .spans = {{78, 102}, {180, 204}, {282, 306}, {384, 408}}},
        // 1.26 s = 76 frames: 100 a cycle.
        FlashCase{.name = "Minimum", .time_minimum = true, .set_minimum_after = 0,
                  .spans = {{76, 100}, {176, 200}, {276, 300}}},
        // Set during the first long wait: that cycle waits both.
        FlashCase{.name = "MinimumSetDuringTheWait", .time_minimum = false, .set_minimum_after = 30,
                  .spans = {{154, 178}, {254, 278}}}),
    testing_support::CaseName{});
// clang-format on

TEST_F(Toggles, FlashStoppedByDeactivationKeepsPahAndNeverRestarts) {
    build<PahPahPah>(
        [](host::Object& root, PahPahPah& p) { p.Pah = &root.create_child("Pah", false); });
    // Frame 90 lies inside the first span, 78 to 102, so Pah is shown when the routine stops and
    // nothing is left to hide it.
    f.run_through(90);
    f.at("Root/Holder").set_active(false);
    f.run_through(120);
    f.at("Root/Holder").set_active(true);
    f.run_through(1000);
    EXPECT_TRUE(active("Root/Pah"));
    EXPECT_EQ(f.runtime.scheduler().live_count(), 0u);
}

// The two enables are the initial activation and the one reactivation. Showing the holder at the
// start of the flash adds none, as it is already active.
TEST_F(Toggles, FlashingItsOwnObjectEndsTheCycleAtTheFirstReactivation) {
    build<PahPahPah>([&](host::Object&, PahPahPah& p) {
        p.Pah = &p.object();
        p.object().add_component<HookCounter>(tally);
    });
    f.run_through(1000);
    // Hiding its own object stops the routine; the same step shows it again.
    EXPECT_TRUE(active("Root/Holder"));
    EXPECT_EQ(tally.enables, 2);
    EXPECT_EQ(tally.disables, 1);
    EXPECT_EQ(f.runtime.scheduler().live_count(), 0u);
    EXPECT_TRUE(f.errors().empty());
}

// Hiding the root takes the holder down with it, which stops the routine just as hiding the holder
// itself does, so the counts match the test above.
TEST_F(Toggles, FlashingAnAncestorEndsTheCycleTheSameWay) {
    build<PahPahPah>([&](host::Object& root, PahPahPah& p) {
        p.Pah = &root;
        p.object().add_component<HookCounter>(tally);
    });
    f.run_through(1000);
    EXPECT_TRUE(active("Root/Holder"));
    EXPECT_EQ(tally.enables, 2);
    EXPECT_EQ(tally.disables, 1);
    EXPECT_EQ(f.runtime.scheduler().live_count(), 0u);
    EXPECT_TRUE(f.errors().empty());
}

// ---- timed hider ----------------------------------------------------------------------

struct HiderCase {
    const char* name;
    float timer;
    std::uint64_t hidden_after;  // frames after the activation's
};

class Hider : public Toggles, public ::testing::WithParamInterface<HiderCase> {};

// The holder starts inactive, so the timer runs from the activation made here and not from the
// load. The second round checks that a new activation gets the full timer again: 400 + 60 = 460
// for the default case.
TEST_P(Hider, HidesObjMeAfterTheTimerAndShowsItOnDeactivation) {
    const HiderCase& c = GetParam();
    build<OnDestroyMe>(
        [&](host::Object& root, OnDestroyMe& h) {
            h.ObjMe = &root.create_child("Shown");
            h.Timer_To_Death = c.timer;
        },
        false);
    for (const std::uint64_t activation : {9u, 400u}) {
        f.run_through(activation);
        f.at("Root/Holder").set_active(true);  // as in that frame
        // For zero and negative timers hidden_after is 1, so this asks for the frame already run
        // and steps nothing. The object is therefore still shown in the activation's own frame and
        // goes in the next one.
        f.run_through(activation + c.hidden_after - 1);
        EXPECT_TRUE(active("Root/Shown")) << activation;
        f.run_through(activation + c.hidden_after);
        EXPECT_FALSE(active("Root/Shown")) << activation;
        // 200 frames are more than the longest case needs (132), and 9 + 200 is still well before
        // the second activation at 400.
        f.run_through(activation + 200);
        f.at("Root/Holder").set_active(false);
        // No frame runs between the deactivation and this check, so the object has to be shown
        // again within the set_active() call itself.
        EXPECT_TRUE(active("Root/Shown")) << activation;
    }
    EXPECT_TRUE(f.errors().empty());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, Hider,
    ::testing::Values(
        HiderCase{"Default", 1.0f, 60},
        HiderCase{"Zero", 0.0f, 1},
        HiderCase{"Negative", -1.0f, 1},
        HiderCase{"TwoPointTwo", 2.2f, 132}),
    testing_support::CaseName{});
// clang-format on

TEST_F(Toggles, HiderOfItsOwnObjectShowsItAgainAtOnceAndStartsOver) {
    f.load([&](host::Scene& scene) {
        auto& holder = scene.create_root("Root").create_child("Holder");
        holder.add_component<HookCounter>(tally);  // first, so it sees the whole walk
        auto& hider = holder.add_component<OnDestroyMe>();
        hider.ObjMe = &holder;
        hider.Timer_To_Death = 0.5f;
    });
    // Each hide brings an immediate showing and a new 30-frame timer, so the holder is hidden in
    // frames 30, 60 and 90. That makes three disables, and four enables with the initial one.
    f.run_through(29);
    EXPECT_EQ(tally.disables, 0);
    f.run_through(30);
    EXPECT_EQ(tally.disables, 1);
    EXPECT_EQ(tally.enables, 2);
    f.run_through(95);  // again in frames 60 and 90
    EXPECT_TRUE(active("Root/Holder"));
    EXPECT_EQ(tally.disables, 3);
    EXPECT_EQ(tally.enables, 4);
    EXPECT_EQ(f.runtime.scheduler().live_count(), 1u);
    EXPECT_TRUE(f.errors().empty());
}

TEST_F(Toggles, HiderOfAnAncestorKeepsItShownWhenItIsHidden) {
    build<OnDestroyMe>([](host::Object& root, OnDestroyMe& h) {
        h.ObjMe = &root;
        // At 100 s, or 6000 frames, the timer cannot fire during the test, so the only hide is the
        // one made below. The component undoes it before set_active() returns.
        h.Timer_To_Death = 100.0f;
    });
    f.run_through(10);
    f.at("Root").set_active(false);
    EXPECT_TRUE(active("Root"));
    EXPECT_TRUE(active("Root/Holder"));
    EXPECT_TRUE(f.at("Root/Holder").get_component<OnDestroyMe>()->active_and_enabled());
    EXPECT_EQ(f.runtime.scheduler().live_count(), 1u);  // a fresh DestroyMe
    EXPECT_TRUE(f.errors().empty());
}

// ---- self-destruct timer --------------------------------------------------------------

struct DestroyCase {
    const char* name;
    float x;
    std::uint64_t destroyed_in;
};

class SelfDestruct : public Toggles, public ::testing::WithParamInterface<DestroyCase> {};

TEST_P(SelfDestruct, RemovesItsObjectOnceXActiveSecondsHavePassed) {
    const DestroyCase& c = GetParam();
    host::ObjectRef holder;
    build<DestroyTime>([&](host::Object&, DestroyTime& d) {
        d.x = c.x;
        holder = &d.object();
    });
    // destroyed_in is unsigned, so subtracting 1 from 0 would wrap to the largest value and
    // run_through() would practically never return. The zero and negative cases have no earlier
    // frame to check anyway.
    if (c.destroyed_in > 0) {
        f.run_through(c.destroyed_in - 1);
        ASSERT_NE(f.scene().find("Root/Holder"), nullptr);
    }
    f.run_through(c.destroyed_in);
    EXPECT_EQ(f.scene().find("Root/Holder"), nullptr);
    // The reference taken while wiring has to turn false along with the object, not only the
    // lookup by path.
    EXPECT_FALSE(holder);
    f.run_through(c.destroyed_in + 5);
    EXPECT_TRUE(f.errors().empty());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, SelfDestruct,
    ::testing::Values(
        DestroyCase{"Zero", 0.0f, 0},
        DestroyCase{"Negative", -3.0f, 0},
        DestroyCase{"Half", 0.5f, 30},
        DestroyCase{"Default", 5.0f, 300}),
    testing_support::CaseName{});
// clang-format on

TEST_F(Toggles, SelfDestructCountsOnlyActiveTime) {
    // x is itself the countdown and starts at 5. The first showing uses up 180 frame times,
    // leaving 2 s, and the second needs 120 more, so the object goes in frame 300 + 120 = 420
    // although 540 would be wrong only if hidden time were handled differently.
    build<DestroyTime>([](host::Object&, DestroyTime&) {});
    f.run_through(180);  // 3 s of frame times (frame 0 adds none)
    f.at("Root/Holder").set_active(false);
    f.run_through(300);
    EXPECT_NEAR(f.at("Root/Holder").get_component<DestroyTime>()->x, 2.0f, 1e-4f);
    f.at("Root/Holder").set_active(true);  // counting again from frame 301
    f.run_through(419);
    ASSERT_NE(f.scene().find("Root/Holder"), nullptr);
    f.run_through(420);  // 2 s into the second showing
    EXPECT_EQ(f.scene().find("Root/Holder"), nullptr);
}

TEST_F(Toggles, NothingBelowOrBesideTheSelfDestructRunsAfterItInThatFrame) {
    // Declared outside the block so that they outlive the runtime, whose counters hold references
    // to them.
    HookTally beside;
    HookTally below;
    HookTally after;
    {
        TextToggleFixture g;
        g.load([&](host::Scene& scene) {
            auto& root = scene.create_root("Root");
            auto& doomed = root.create_child("Doomed");
            doomed.add_component<DestroyTime>().x = 0.5f;
            doomed.add_component<HookCounter>(beside);
            doomed.create_child("Child").add_component<HookCounter>(below);
            root.create_child("After").add_component<HookCounter>(after);
        });
        g.run_through(30);  // destroyed in its every-frame hook of frame 30
        EXPECT_EQ(g.scene().find("Root/Doomed"), nullptr);
        EXPECT_TRUE(g.errors().empty());
    }
    // The counter beside the timer was added after it and the child comes below it, so neither
    // gets its hook in frame 30. The sibling created after the doomed object still does.
    EXPECT_EQ(beside.last_update_frame, 29u);
    EXPECT_EQ(below.last_update_frame, 29u);
    EXPECT_EQ(after.last_update_frame, 30u);
}

// ---- phone screen sequence ------------------------------------------------------------

struct PhoneSetup {
    bool stripes_set = true;
};

class Phone : public Toggles {
protected:
    void build_phone(const PhoneSetup& s) {
        build<RawCircle>([&](host::Object& root, RawCircle& r) {
            r.WhiteFON = &root.create_child("White", true);
            // Without stripes no such object is created at all, so both the reference and the path
            // are missing.
            r.POLOSKI = s.stripes_set ? &root.create_child("Stripes", false) : nullptr;
            r.BlackPhone_Image = &root.create_child("Black", false);
        });
    }
    // White, stripes, black.
    std::string state() {
        // One character for each object: 1 shown, 0 hidden, - not in the scene. The lookup comes
        // first, so active() is asked only about objects that exist.
        std::string out;
        for (const char* name : {"Root/White", "Root/Stripes", "Root/Black"})
            out += f.scene().find(name) == nullptr ? '-' : active(name) ? '1' : '0';
        return out;
    }
};

TEST_F(Phone, StripesAfterTwoSecondsThenTheBlackPhoneImage) {
    // Checks the frames on either side of each change. The stripes come at 120, and 168 frames
    // (2.8 s) later, at 288, the black image replaces both of the others.
    build_phone({});
    // clang-format off
    const std::vector<std::pair<std::uint64_t, std::string>> timeline{
        {0, "100"}, {119, "100"}, {120, "110"}, {287, "110"}, {288, "001"}, {600, "001"}};
    // clang-format on
    for (const auto& [frame, expected] : timeline) {
        f.run_through(frame);
        EXPECT_EQ(state(), expected) << "frame " << frame;
    }
}

TEST_F(Phone, DeactivationResetsAndTheNextActivationReplays) {
    build_phone({});
    f.run_through(179);
    EXPECT_EQ(state(), "110");
    f.at("Root/Holder").set_active(false);  // at 3 s
    EXPECT_EQ(state(), "100");
    f.run_through(239);
    // The replay is the first timeline moved by 239 frames: stripes at 239 + 120 = 359, black
    // image at 239 + 288 = 527.
    f.at("Root/Holder").set_active(true);  // as in frame 239
    f.run_through(358);
    EXPECT_EQ(state(), "100");
    f.run_through(359);
    EXPECT_EQ(state(), "110");
    f.run_through(527);
    EXPECT_EQ(state(), "001");
    f.at("Root/Holder").set_active(false);
    EXPECT_EQ(state(), "100");
    EXPECT_EQ(f.runtime.scheduler().live_count(), 0u);
}

TEST_F(Phone, UnsetStripesStopTheResetBeforeTheOtherTwo) {
    build_phone({.stripes_set = false});
    f.run_through(120);
    ASSERT_EQ(f.errors().size(), 1u);
    EXPECT_EQ(f.errors()[0],
              "error: Root/Holder RawCircle.IEBF: missing reference 'POLOSKI': not set");
    // Shown by hand because the failed routine never got that far. If the reset went on past the
    // unset stripes it would hide this again, so finding it still shown proves that the reset
    // stopped there.
    f.at("Root/Black").set_active(true);
    f.at("Root/Holder").set_active(false);
    EXPECT_EQ(f.errors().back(),
              "error: Root/Holder RawCircle.on_disable: missing reference 'POLOSKI': not set");
    EXPECT_TRUE(active("Root/Black"));
}

// ---- names and defaults ---------------------------------------------------------------

TEST(TogglesRegistry, FieldsInDeclarationOrderWithTheirDefaults) {
    testing_support::TextToggleFixture f;
    const host::TypeRegistry& types = *f.runtime.registry();
    // clang-format off
    const std::vector<std::pair<const char*, std::vector<const char*>>> expected{
        {"OnOff", {"Part1", "Part2"}},
        {"PahPahPah", {"Pah", "time_minimum"}},
        {"OnDestroyMe", {"Timer_To_Death", "ObjMe"}},
        {"DestroyTime", {"x"}},
        {"RawCircle", {"BlackPhone_Image", "WhiteFON", "POLOSKI"}},
        {"Visiblees", {}}};
    // clang-format on
    for (const auto& [type, fields] : expected) {
        const host::TypeInfo* info = types.find(type);
        ASSERT_NE(info, nullptr) << type;
        // Has to stop the test on a mismatch, since the loop below indexes both lists by the same
        // count.
        ASSERT_EQ(info->fields.size(), fields.size()) << type;
        for (std::size_t i = 0; i < fields.size(); ++i)
            EXPECT_EQ(info->fields[i].name, fields[i]) << type;
        EXPECT_TRUE(info->operations.empty()) << type;
    }
    EXPECT_FALSE(PahPahPah{}.time_minimum);
    EXPECT_EQ(OnDestroyMe{}.Timer_To_Death, 1.0f);
    EXPECT_EQ(DestroyTime{}.x, 5.0f);
}

// The parent is shown and the child hidden, so a change in either direction would be noticed
// during the 5 s run.
TEST(TogglesRegistry, TheMarkerChangesNothing) {
    testing_support::TextToggleFixture f;
    f.load([](host::Scene& scene) {
        auto& o = scene.create_root("Marked");
        o.add_component<Visiblees>();
        o.create_child("Child", false);
    });
    f.run_through(300);
    EXPECT_TRUE(f.at("Marked").active());
    EXPECT_FALSE(f.at("Marked/Child").active());
    EXPECT_EQ(f.runtime.scheduler().live_count(), 0u);
    EXPECT_TRUE(f.errors().empty());
}

}  // namespace
