/*
 * Checks in which frame the rocket sequence swaps its two rockets, shows its props and writes the
 * global time scale, and what it does after a lost event or with an empty list or an unset
 * reference. A test builds the scene, queues its actions by frame number, then runs the clock and
 * reads back the recorded switches. An action has to be queued before the run reaches its frame,
 * because each frame looks up its actions once, just before it steps. Expected values are offsets
 * from the found frame at 60 frames a second, so 90 means 1.5 s.
 */
#include <gtest/gtest.h>

#include "sequences/content_reveal.hpp"
#include "sequences/rocket_sequence.hpp"
#include "sequences/sequence_fixture.hpp"
#include "support/case_name.hpp"

namespace {

using sequences::RocketTimer;
using testing_support::SequenceFixture;

constexpr int kNever = SequenceFixture::kNever;
constexpr int kFound = 10;  // the content root is shown in this frame

// In the table below, faster adds a swap at 90, mirror_another_gameOBJ takes away the one at 120,
// and the props come only when super_faster and IHaveParticlesAndOthers are both set. With all
// four false there is just the swap at 120.
struct Flags {
    bool faster = false;
    bool super_faster = false;
    bool mirror_another_gameOBJ = false;
    bool IHaveParticlesAndOthers = false;
};

// A content root carrying the rocket sequence; the rockets and two props
// are roots of their own, so their flags read directly.
class RocketSequence : public testing_support::StagedSequence {
protected:
    // Content starts hidden, so the sequence waits for found(). The rockets and props hang under
    // the separate Stage root, so losing Content leaves their own active flags alone. unset_prop
    // puts a null at index 1, which makes two props Prop0, null, Prop1; it needs at least one
    // prop, since the insert goes to begin() + 1.
    void build(const Flags& flags, float spacing, int props = 2, bool unset_prop = false) {
        f.load([&](host::Scene& scene) {
            auto& content = scene.create_root("Content", false);
            rocket = &content.add_component<RocketTimer>();
            auto& stage = scene.create_root("Stage");
            // The starting states are the reverse of a swap, so a swap changes both flags and
            // leaves a record for each.
            rocket->Rocket1 = &stage.create_child("Rocket1", true);
            rocket->Rocket2 = &stage.create_child("Rocket2", false);
            for (int i = 0; i < props; ++i)
                rocket->Others_OBJ.emplace_back(
                    &stage.create_child("Prop" + std::to_string(i), false));
            if (unset_prop) rocket->Others_OBJ.insert(rocket->Others_OBJ.begin() + 1, nullptr);
            rocket->Time_OthersOBJ = spacing;
            rocket->faster = flags.faster;
            rocket->super_faster = flags.super_faster;
            rocket->mirror_another_gameOBJ = flags.mirror_another_gameOBJ;
            rocket->IHaveParticlesAndOthers = flags.IHaveParticlesAndOthers;
            f.named(*rocket);
        });
        // Has to happen before the first frame runs, since that frame's states become the baseline
        // for later switches. Asking on() or off() about a path that is not watched throws from
        // the map's at().
        f.watch({"Stage/Rocket1", "Stage/Rocket2"});
        for (int i = 0; i < props; ++i)
            f.watch({"Stage/Prop" + std::to_string(i)});
    }

    RocketTimer* rocket = nullptr;
};

// Frames after the found frame at 60 fps, with two props 0.5 s apart.
// Something else puts the rockets back right after the 1.5 s mark (a later
// swap shows as `again`) and hides Rocket2 right after the 2 s mark (R3's
// late showing after the walk shows as `rocket2_back`).
struct FlagCase {
    const char* name;
    Flags flags;
    int swap;          // Rocket1 hidden and Rocket2 shown, first time
    // With faster, the put-back at 91 lets the 2 s swap show as a second hide at 120. Without it
    // Rocket1 is still shown at 91, the put-back changes nothing, and this is the same hide that
    // swap records.
    int again;         // Rocket1 hidden again after the put-back
    int rocket2_back;  // Rocket2 shown again after the late hide
    // The props follow the 2 s mark one spacing apart: 120 + 30 = 150, then 150 + 30 = 180.
    int prop0;
    int prop1;
};

class Variants : public RocketSequence, public ::testing::WithParamInterface<FlagCase> {};

TEST_P(Variants, SwapAndPropsOnTheFrame) {
    const FlagCase& c = GetParam();
    build(c.flags, 0.5f);
    // Any scale before the showing: each routine writes 1 as it starts.
    f.in_frame(2, [&] { f.runtime.clock().set_time_scale(0.25f); });
    found(kFound);
    f.in_frame(kFound + 91, [&] {
        f.at("Stage/Rocket1").set_active(true);
        f.at("Stage/Rocket2").set_active(false);
    });
    f.set_active_at(kFound + 121, "Stage/Rocket2", false);
    f.run_through(kFound);
    EXPECT_EQ(f.runtime.clock().time_scale(), 1.0f);
    f.run_through(kFound + 300);

    auto at = [](int frame) { return frame == kNever ? kNever : kFound + frame; };
    // Folds two switches into one value: the shared frame when they agree, kNever when neither
    // happened, and -2 when they differ. No table entry maps to -2, so a half-done swap fails.
    const int swap = on("Rocket2") == off("Rocket1") ? on("Rocket2") : kNever - 1;
    EXPECT_EQ(swap, at(c.swap));
    EXPECT_EQ(off("Rocket1", kFound + 91), at(c.again));
    // The hide in frame 121 is the test's own, so a showing found from 122 on comes from the
    // sequence.
    EXPECT_EQ(on("Rocket2", kFound + 122), at(c.rocket2_back));
    EXPECT_EQ(on("Prop0"), at(c.prop0));
    EXPECT_EQ(on("Prop1"), at(c.prop1));
    EXPECT_EQ(f.runtime.clock().time_scale(), 1.0f);
    EXPECT_TRUE(f.errors().empty());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Flags, Variants,
    ::testing::Values(
        FlagCase{"Plain",                  {},                                                                    120, 120, kNever, kNever, kNever},
        FlagCase{"ParticlesAlone",         {.IHaveParticlesAndOthers = true},                                     120, 120, kNever, kNever, kNever},
        FlagCase{"Mirror",                 {.mirror_another_gameOBJ = true},                                      kNever, kNever, kNever, kNever, kNever},
        FlagCase{"Faster",                 {.faster = true},                                                       90, 120, kNever, kNever, kNever},
        FlagCase{"FasterMirror",           {.faster = true, .mirror_another_gameOBJ = true},                       90, kNever, kNever, kNever, kNever},
        FlagCase{"Super",                  {.super_faster = true},                                                120, 120, kNever, kNever, kNever},
        FlagCase{"SuperParticles",         {.super_faster = true, .IHaveParticlesAndOthers = true},               120, 120, 180, 150, 180},
        FlagCase{"SuperMirror",            {.super_faster = true, .mirror_another_gameOBJ = true},                kNever, kNever, kNever, kNever, kNever},
        FlagCase{"SuperMirrorParticles",   {.super_faster = true, .mirror_another_gameOBJ = true, .IHaveParticlesAndOthers = true}, kNever, kNever, kNever, 150, 180},
        FlagCase{"FasterSuper",            {.faster = true, .super_faster = true},                                 90, 120, kNever, kNever, kNever},
        FlagCase{"FasterSuperParticles",   {.faster = true, .super_faster = true, .IHaveParticlesAndOthers = true}, 90, 120, 180, 150, 180},
        FlagCase{"FasterSuperMirror",      {.faster = true, .super_faster = true, .mirror_another_gameOBJ = true},  90, kNever, kNever, kNever, kNever},
        FlagCase{"All",                    {.faster = true, .super_faster = true, .mirror_another_gameOBJ = true, .IHaveParticlesAndOthers = true}, 90, kNever, kNever, 150, 180}),
    testing_support::CaseName{});
// clang-format on

TEST_F(RocketSequence, LostBeforeTheSwapReplaysTheWholeTimeline) {
    build({.faster = true}, 0.0f);
    found(kFound);
    // Ten frames short of the 1.5 s mark. The searches below start at frame 0, so the expected 200
    // + 90 also proves that the interrupted showing switched neither rocket.
    lost(kFound + 80);
    found(kFound + 200);
    f.run_through(kFound + 400);
    EXPECT_EQ(off("Rocket1"), kFound + 200 + 90);
    EXPECT_EQ(on("Rocket2"), kFound + 200 + 90);
}

TEST_F(RocketSequence, AfterALostThePropsComeOneAFrame) {
    build({.super_faster = true, .IHaveParticlesAndOthers = true}, 0.5f);
    found(kFound);
    lost(kFound + 300);
    // Hidden while Content is lost, so that the second walk has a switch to record. The spacing
    // reads 0 by then, yet each prop still takes a frame of its own: 121 would be Prop0's, which
    // is already shown, and 122 is Prop1's.
    f.set_active_at(kFound + 350, "Stage/Prop1", false);
    found(kFound + 400);
    f.run_through(kFound + 390);
    EXPECT_EQ(rocket->Time_OthersOBJ, 0.0f);
    f.run_through(kFound + 700);
    EXPECT_EQ(on("Prop1"), kFound + 180);
    // Prop0 stayed shown; Prop1 comes back in the second frame after the mark.
    EXPECT_EQ(off("Prop0"), kNever);
    EXPECT_EQ(on("Prop1", kFound + 301), kFound + 400 + 122);
}

TEST_F(RocketSequence, AnEmptyListShowsRocket2AtTheMark) {
    // Both flags that start the walk are set, but with no props it adds neither a wait nor an
    // error, and the swap stays at 120.
    build({.super_faster = true, .IHaveParticlesAndOthers = true}, 0.5f, 0);
    found(kFound);
    f.run_through(kFound + 200);
    EXPECT_EQ(off("Rocket1"), kFound + 120);
    EXPECT_EQ(on("Rocket2"), kFound + 120);
    EXPECT_EQ(off("Rocket2"), kNever);
    EXPECT_TRUE(f.errors().empty());
}

TEST_F(RocketSequence, AnUnsetPropEndsOnlyTheWalk) {
    build({.super_faster = true, .IHaveParticlesAndOthers = true}, 0.5f, 2, true);
    found(kFound);
    // Without this hide Rocket2 would still be shown from the swap at 120, and a late showing by
    // R3 would leave no record to test for.
    f.set_active_at(kFound + 121, "Stage/Rocket2", false);
    f.run_through(kFound + 400);
    EXPECT_EQ(on("Prop0"), kFound + 150);
    EXPECT_EQ(on("Prop1"), kNever);
    EXPECT_EQ(on("Rocket2", kFound + 122), kNever);  // R3 ended before showing it
    EXPECT_EQ(off("Rocket1"), kFound + 120);         // R1 is unaffected
    ASSERT_EQ(f.errors().size(), 1u);
    EXPECT_EQ(f.errors()[0],
              "error: Content RocketTimer.R3: missing reference 'Others_OBJ': not set");
}

TEST_F(RocketSequence, AnUnsetRocketEndsEachRoutineThatUsesIt) {
    build({.faster = true}, 0.0f);
    // Cleared before the showing, so both routines start with the reference already unset. R2
    // hides Rocket1 at 90 and fails on Rocket2, then R1 fails on it in its own turn, hence two
    // errors in this order.
    f.in_frame(1, [&] {
        rocket->Rocket2 = nullptr;
        f.named(*rocket);
    });
    found(kFound);
    f.run_through(kFound + 200);
    EXPECT_EQ(off("Rocket1"), kFound + 90);  // done before the failing step stays done
    ASSERT_EQ(f.errors().size(), 2u);
    EXPECT_EQ(f.errors()[0], "error: Content RocketTimer.R2: missing reference 'Rocket2': not set");
    EXPECT_EQ(f.errors()[1], "error: Content RocketTimer.R1: missing reference 'Rocket2': not set");
}

// The scale is global: a showing of the rockets puts every other
// component's waits back on real time too.
TEST_F(RocketSequence, ItsTimeScaleWritesReachEveryComponent) {
    build({}, 0.0f);
    f.in_frame(2, [&] {
        f.runtime.clock().set_time_scale(0.5f);
        host::Object& stage = f.at("Stage");
        // Added while Content is still hidden, so both components wake in the same showing.
        // BlackScreen is due 2.5 s later, which is 150 frames at scale 1 but would be 300 if the
        // 0.5 had stayed.
        auto& reveal = f.at("Content").add_component<sequences::ActiveManager>();
        reveal.OnePart = &stage.create_child("OnePart", false);
        reveal.BlackScreen = &stage.create_child("BlackScreen", false);
        reveal.Borders = &stage.create_child("Borders", false);
        reveal.Info = &stage.create_child("Info", false);
        reveal.Black_Glitch = &stage.create_child("Black_Glitch", false);
    });
    found(kFound);
    f.run_through(kFound + 149);
    EXPECT_FALSE(f.self_active("Stage/BlackScreen"));
    f.run_through(kFound + 150);  // as at scale 1
    EXPECT_TRUE(f.self_active("Stage/BlackScreen"));
    EXPECT_EQ(f.runtime.clock().time_scale(), 1.0f);
    EXPECT_TRUE(f.errors().empty());
}

}  // namespace
