/*
 * Plays timed scenarios on two components that swap a raw image's material after a delay, and
 * checks the drawn material at chosen frames. SwapRig builds the scene with the component on
 * Picture; play then runs to the frame before each moment, posts the change so that it lands at
 * the start of the named frame, runs that frame and compares names. Delays are counted in frames
 * of the 60 fps clock. Fields must be set between build and the first Show, because the
 * component's hooks start to run in that frame.
 */
#include <gtest/gtest.h>

#include <string>

#include "effects/image_material_swaps.hpp"
#include "effects/material_effects_fixture.hpp"

namespace {

using effects::ChangeColorVE;
using effects::GlitchFix;
using testing_support::MaterialEffectsFixture;

constexpr std::uint64_t S = MaterialEffectsFixture::kShownAt;

// Content/Canvas/Picture carries the raw image and the swap; Frame and
// Caption are its siblings.
struct SwapRig {
    template <class T>
    T& build(bool with_raw_image = true) {
        // Three distinct names tell the states apart: Authored means the swap has not touched the
        // image, From that it is waiting or reset, To that the delay has run out.
        authored = f.material("Authored");
        from = f.material("From");
        to = f.material("To");
        T* made = nullptr;
        f.build([&](host::Object& content) {
            auto& canvas = content.create_child("Canvas");
            canvas.add_component<host::Canvas>();
            canvas.create_child("Frame");
            canvas.create_child("Caption", false);
            auto& picture = canvas.create_child("Picture");
            if (with_raw_image) picture.add_component<host::RawImage>().material = authored;
            // Content is still inactive here, so both materials are set before a hook can read
            // them.
            made = &picture.add_component<T>();
            made->From_m = from;
            made->To_m = to;
        });
        return *made;
    }
    host::Material* drawn() {
        return f.at("Content/Canvas/Picture").require_component<host::RawImage>().material.get();
    }

    MaterialEffectsFixture f;
    host::MaterialPtr authored;
    host::MaterialPtr from;
    host::MaterialPtr to;
};

class ImageSwap : public ::testing::Test, public SwapRig {};

// One row per moment: the change applied at the start of `frame`, and the
// raw image's material at the end of it.
enum class Change { None, Show, Hide, Disable, Enable };
struct Moment {
    std::uint64_t frame;
    Change change;
    const char* material;  // "Authored", "From" or "To"
};

// Rows must come in rising frame order. run_through does nothing for a frame that has already run,
// so a late row's change would stay queued until a later row steps the clock. A second call
// carries on where the first stopped.
void play(SwapRig& rig, host::Component& swap, std::initializer_list<Moment> moments) {
    for (const Moment& m : moments) {
        rig.f.run_through(m.frame - 1);
        switch (m.change) {
            case Change::Show:
                rig.f.show();
                break;
            case Change::Hide:
                rig.f.hide();
                break;
            case Change::Disable:
                // Switches off the component alone; its object stays active, unlike with Hide.
                rig.f.next_frame_starts_with([&swap] { swap.set_enabled(false); });
                break;
            case Change::Enable:
                rig.f.next_frame_starts_with([&swap] { swap.set_enabled(true); });
                break;
            case Change::None:
                break;
        }
        rig.f.run_through(m.frame);
        EXPECT_EQ(rig.drawn()->name(), m.material) << "frame S + " << m.frame - S;
    }
}

// While First_Time is set, the showing at S starts no swap. The hide clears the flag and puts From
// on, and a later showing at frame f swaps at f + 120. The last hide comes 60 frames into a wait
// that would have ended at S + 820; the row at S + 1000 shows that it was dropped.
TEST_F(ImageSwap, DelayedSwapSkipsTheFirstShowingAndReplaysEveryLaterOne) {
    auto& fix = build<GlitchFix>();
    // clang-format off
    play(*this, fix, {
        {.frame = S, .change = Change::Show, .material = "Authored"},
        {.frame = S + 300, .change = Change::None, .material = "Authored"},
        {.frame = S + 301, .change = Change::Hide, .material = "From"},
        {.frame = S + 400, .change = Change::Show, .material = "From"},
        {.frame = S + 519, .change = Change::None, .material = "From"},
        {.frame = S + 520, .change = Change::None, .material = "To"},    // 2 s: f + 120
        {.frame = S + 600, .change = Change::Hide, .material = "From"},
        {.frame = S + 700, .change = Change::Show, .material = "From"},
        {.frame = S + 760, .change = Change::Hide, .material = "From"},  // hidden at 1 s
        {.frame = S + 1000, .change = Change::None, .material = "From"},
    });
    // clang-format on
    EXPECT_FALSE(fix.First_Time);
    EXPECT_TRUE(f.errors().empty());
}

TEST_F(ImageSwap, DelayedSwapAuthoredArmedSwapsOnTheFirstShowing) {
    auto& fix = build<GlitchFix>();
    fix.First_Time = false;
    // clang-format off
    play(*this, fix, {
        {.frame = S, .change = Change::Show, .material = "From"},
        {.frame = S + 120, .change = Change::None, .material = "To"},
    });
    // clang-format on
}

// The wait begun at S would end at S + 120, but the disable cancels it. Enabling starts a full
// wait, not the 60 frames left over: 300 + 120 = 420.
TEST_F(ImageSwap, DelayedSwapDisabledAloneStopsThePendingSwapAndEnablingStartsANewOne) {
    auto& fix = build<GlitchFix>();
    fix.First_Time = false;
    // clang-format off
    play(*this, fix, {
        {.frame = S, .change = Change::Show, .material = "From"},
        {.frame = S + 60, .change = Change::Disable, .material = "From"},
        {.frame = S + 200, .change = Change::None, .material = "From"},
        {.frame = S + 300, .change = Change::Enable, .material = "From"},
        {.frame = S + 419, .change = Change::None, .material = "From"},
        {.frame = S + 420, .change = Change::None, .material = "To"},
    });
    // clang-format on
    EXPECT_EQ(fix.Raw.get(), &f.at("Content/Canvas/Picture").require_component<host::RawImage>());
}

// The showing adds no error while the flag is set; the one error comes from the hide.
TEST_F(ImageSwap, DelayedSwapWithoutARawImageStaysUnarmed) {
    auto& fix = build<GlitchFix>(false);
    f.show();
    f.run_through(S);
    f.hide();
    f.run_through(S + 1);
    // The deactivation hook fails at `Raw` before it clears the flag.
    EXPECT_TRUE(fix.First_Time);
    ASSERT_EQ(f.errors().size(), 1u);
    EXPECT_NE(f.errors()[0].find("GlitchFix.on_disable"), std::string::npos) << f.errors()[0];
}

// Hiding puts From back and turns Frame off but leaves Caption on, so the second run starts from a
// different state and still swaps 132 frames later, at S + 432.
TEST_F(ImageSwap, CaptionedSwapShowsTheCaptionWithTheSecondMaterial) {
    auto& ve = build<ChangeColorVE>();
    ve.Ramka = &f.at("Content/Canvas/Frame");
    ve.Txt = &f.at("Content/Canvas/Caption");
    // clang-format off
    play(*this, ve, {
        {.frame = S, .change = Change::Show, .material = "From"},
        {.frame = S + 131, .change = Change::None, .material = "From"},
        {.frame = S + 132, .change = Change::None, .material = "To"},  // 2.2 s: f + 132
    });
    // clang-format on
    EXPECT_TRUE(f.active("Content/Canvas/Caption"));
    EXPECT_TRUE(f.active("Content/Canvas/Frame"));
    EXPECT_TRUE(ve.Wait_1_5_sek_to_change_color);
    // clang-format off
    play(*this, ve, {
        {.frame = S + 200, .change = Change::Hide, .material = "From"},
        {.frame = S + 300, .change = Change::Show, .material = "From"},
    });
    // clang-format on
    // The second run begins with the caption already shown, the frame hidden.
    EXPECT_TRUE(f.active("Content/Canvas/Caption"));
    EXPECT_FALSE(f.active("Content/Canvas/Frame"));
    f.run_through(S + 432);
    EXPECT_EQ(drawn()->name(), "To");
    EXPECT_TRUE(f.errors().empty());
}

TEST_F(ImageSwap, CaptionedSwapHiddenAfterOneSecondLeavesTheCaptionAsItWas) {
    auto& ve = build<ChangeColorVE>();
    ve.Ramka = &f.at("Content/Canvas/Frame");
    ve.Txt = &f.at("Content/Canvas/Caption");
    // clang-format off
    play(*this, ve, {
        {.frame = S, .change = Change::Show, .material = "From"},
        {.frame = S + 60, .change = Change::Hide, .material = "From"},
        {.frame = S + 400, .change = Change::None, .material = "From"},
    });
    // clang-format on
    EXPECT_FALSE(f.at("Content/Canvas/Caption").active());
    // Content is hidden, so the objects' own flags are read; the state in the hierarchy would be
    // false whatever the component did. Frame was built active, so the hide turned it off.
    EXPECT_FALSE(f.at("Content/Canvas/Frame").active());
}

TEST_F(ImageSwap, CaptionedSwapDisabledAloneStopsItsRoutine) {
    auto& ve = build<ChangeColorVE>();
    ve.Ramka = &f.at("Content/Canvas/Frame");
    ve.Txt = &f.at("Content/Canvas/Caption");
    // clang-format off
    play(*this, ve, {
        {.frame = S, .change = Change::Show, .material = "From"},
        {.frame = S + 60, .change = Change::Disable, .material = "From"},
        {.frame = S + 400, .change = Change::None, .material = "From"},
    });
    // clang-format on
    EXPECT_FALSE(f.at("Content/Canvas/Caption").active());
}

// With Ramka unset the disable hook fails before it stops the routine, so the swap still comes at
// S + 132. Disabling a component does not stop its routine by itself; the hook has to do it.
TEST_F(ImageSwap, CaptionedSwapWithoutAFrameKeepsRunningWhenDisabled) {
    auto& ve = build<ChangeColorVE>();
    ve.Txt = &f.at("Content/Canvas/Caption");
    // clang-format off
    play(*this, ve, {
        {.frame = S, .change = Change::Show, .material = "From"},
        {.frame = S + 60, .change = Change::Disable, .material = "From"},
        {.frame = S + 132, .change = Change::None, .material = "To"},
    });
    // clang-format on
    EXPECT_EQ(f.errors().size(), 1u);
}

}  // namespace
