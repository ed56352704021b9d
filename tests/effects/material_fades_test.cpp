/*
 * Steps three material-changing components through fixed 60 fps frames and compares colours,
 * textures, queues and error counts with hand-counted values. OwnMaterialCopy gives two renderers
 * one shared material, so a write that reached the asset instead of the first renderer's own copy
 * would show on the second. StagedFade covers Mate, which writes to the shared materials
 * themselves. The first update falls in frame S, so frame S + k is update number k + 1 as long as
 * the content stays shown.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "effects/material_effects_fixture.hpp"
#include "effects/material_sequencers.hpp"
#include "support/case_name.hpp"

namespace {

using effects::ChangeTextre;
using effects::ColorFadePlus;
using effects::Mate;
using testing_support::MaterialEffectsFixture;

constexpr std::uint64_t S = MaterialEffectsFixture::kShownAt;
// Opacity builds up by repeated float additions, so rounding drifts over hundreds of frames and an
// exact comparison could fail.
constexpr float kTol = 1e-4f;

void expect_color(const host::Color& c, float r, float g, float b, float a) {
    EXPECT_NEAR(c.r, r, kTol);
    EXPECT_NEAR(c.g, g, kTol);
    EXPECT_NEAR(c.b, b, kTol);
    EXPECT_NEAR(c.a, a, kTol);
}

// Two renderers share one material; the effect sits on the first.
class OwnMaterialCopy : public ::testing::Test {
protected:
    // author runs once the component exists but before show(), so the fields it sets are in place
    // when the start hook runs.
    template <class T>
    T& build(const std::function<void(T&)>& author = {}) {
        shared = f.material("Shared");
        shared->set_color({1, 1, 1, 1});
        T* made = nullptr;
        f.build([&](host::Object& content) {
            auto& effect = content.create_child("Effect");
            mine = &effect.add_component<host::MeshRenderer>();
            mine->sharedMaterials = {shared};
            other = &content.create_child("Other").add_component<host::MeshRenderer>();
            other->sharedMaterials = {shared};
            made = &effect.add_component<T>();
            if (author) author(*made);
        });
        return *made;
    }
    host::Material& drawn() const { return *mine->drawn_materials().front(); }
    // The other renderer and the shared asset never change.
    void expect_shared_untouched() const {
        EXPECT_EQ(other->drawn_materials().front(), shared);
        expect_color(shared->color(), 1, 1, 1, 1);
        EXPECT_EQ(shared->main_texture(), nullptr);
    }

    MaterialEffectsFixture f;
    host::MaterialPtr shared;
    host::MeshRenderer* mine = nullptr;
    host::MeshRenderer* other = nullptr;
};

struct FlipperCase {
    const char* name;
    // The index steps before a texture is picked: 0 becomes 1 and gives T2, while 7 becomes 8,
    // past the end, and gives T1. From -3, the indices -2 and -1 select nothing, then 0 gives T1.
    int x0;
    std::vector<int> textures;  // per frame from S: 1..3 for T1..T3, 0 for none yet
};

// clang-format off
const FlipperCase kFlipperCases[] = {
    {.name = "FromZero", .x0 = 0, .textures = {2, 3, 1, 2, 3, 1}},
    {.name = "FromMinusOne", .x0 = -1, .textures = {1, 2, 3, 1}},
    {.name = "FromMinusThreeCountsUpFirst", .x0 = -3, .textures = {0, 0, 1, 2, 3}},
    {.name = "PastTheEndWrapsToT1", .x0 = 7, .textures = {1, 2, 3}},
    {.name = "AtTheTopWrapsToTheBottomAndChangesNothing", .x0 = std::numeric_limits<std::int32_t>::max(), .textures = {0, 0}},
};
// clang-format on

class TextureFlipper : public OwnMaterialCopy, public ::testing::WithParamInterface<FlipperCase> {};

TEST_P(TextureFlipper, PutsTheNextTextureOnTheOwnCopyEveryFrame) {
    const FlipperCase& c = GetParam();
    std::vector<host::TexturePtr> t;
    for (int i = 1; i <= 3; ++i) {
        t.push_back(std::make_shared<host::Texture>());
        t.back()->name = "T" + std::to_string(i);
    }
    auto& flipper = build<ChangeTextre>([&](ChangeTextre& x) {
        x.T1 = t[0];
        x.T2 = t[1];
        x.T3 = t[2];
        x.x = c.x0;
    });
    f.show();
    for (std::size_t k = 0; k < c.textures.size(); ++k) {
        f.run_through(S + k);
        const int want = c.textures[k];
        EXPECT_EQ(drawn().main_texture(),
                  want == 0 ? nullptr : t[static_cast<std::size_t>(want - 1)])
            << "frame S + " << k;
        // Red, green and blue are written as the raw numbers 0, 255 and 250, not scaled to the
        // range 0 to 1. Opacity gains 0.006 a frame even while no texture is selected.
        expect_color(drawn().color(), 0, 255, 250, 0.006f * static_cast<float>(k + 1));
    }
    EXPECT_EQ(flipper.rend.get(), mine);
    EXPECT_TRUE(mine->owns_copies());
    expect_shared_untouched();
}

INSTANTIATE_TEST_SUITE_P(Cases, TextureFlipper, ::testing::ValuesIn(kFlipperCases),
                         testing_support::CaseName{});

// Frames S to S + 199 are 200 updates: 200 × 0.006 = 1.2. The hide lands in S + 200 and the show
// in S + 301, so the second stretch is 50 updates and adds 0.3. The textures stay unset, which
// does not disturb the opacity.
TEST_F(OwnMaterialCopy, FlipperOpacityRisesWithoutLimitAndSurvivesHiding) {
    auto& flipper = build<ChangeTextre>();
    f.show();
    f.run_through(S + 199);  // 200 frames
    f.hide();
    f.run_through(S + 300);
    EXPECT_NEAR(flipper.matcolor, 1.2f, kTol);
    f.show();
    f.run_through(S + 350);  // 50 more
    EXPECT_NEAR(flipper.matcolor, 1.5f, kTol);
    expect_color(drawn().color(), 0, 255, 250, 1.5f);
}

struct FadeCase {
    const char* name;
    float matcolor0;
    // The update that takes the opacity over one: 166 × 0.006 = 0.996, but 167 × 0.006 = 1.002;
    // from 0.5 it is 0.998 after 83 and 1.004 after 84. A start at one or above has no crossing,
    // hence 0.
    int swap_frame;  // counted from 1 at S; 0: never
};

// clang-format off
const FadeCase kFadeCases[] = {
    {.name = "FromZeroOn167th", .matcolor0 = 0.0f, .swap_frame = 167},
    {.name = "FromHalfOn84th", .matcolor0 = 0.5f, .swap_frame = 84},
    {.name = "FromOneNever", .matcolor0 = 1.0f, .swap_frame = 0},
    {.name = "FromAboveOneNever", .matcolor0 = 1.5f, .swap_frame = 0},
};
// clang-format on

class ColourFadeSwap : public OwnMaterialCopy, public ::testing::WithParamInterface<FadeCase> {};

TEST_P(ColourFadeSwap, SwapsToTheSecondMaterialWhenTheOpacityCrossesOne) {
    const FadeCase& c = GetParam();
    auto mat1 = f.material("Mat1");
    auto mat2 = f.material("Mat2");
    build<ColorFadePlus>([&](ColorFadePlus& x) {
        x.Mat1 = mat1;
        x.Mat2 = mat2;
        x.matcolor = c.matcolor0;
    });
    f.show();
    f.run_through(S);
    // The slot holds the asset Mat1 while a copy that carries the colour is drawn, so the two are
    // checked separately.
    EXPECT_EQ(mine->shared_material(), mat1);
    EXPECT_EQ(drawn().name(), "Mat1");  // the own copy of Mat1
    EXPECT_NE(&drawn(), mat1.get());
    expect_color(drawn().color(), 0, 204, 204, c.matcolor0 + 0.006f);
    if (c.swap_frame != 0) {
        // swap_frame counts from one, so the 167th update runs in S + 166.
        const std::uint64_t swap = S + static_cast<std::uint64_t>(c.swap_frame - 1);
        f.run_through(swap - 1);
        EXPECT_EQ(mine->shared_material(), mat1);
        f.run_through(swap);
        EXPECT_EQ(mine->shared_material(), mat2);
        EXPECT_FALSE(mine->owns_copies());  // Mat2 itself draws in the swap frame
        // The next colour write makes a new own copy, this time of Mat2, and the opacity carries
        // on from above one instead of restarting.
        f.run_through(swap + 1);
        EXPECT_EQ(drawn().name(), "Mat2");
        EXPECT_NE(&drawn(), mat2.get());
        EXPECT_GT(drawn().color().a, 1.0f);
    }
    f.run_through(S + 400);
    EXPECT_EQ(mine->shared_material(), c.swap_frame != 0 ? mat2 : mat1);
    // S to S + 400 is 401 updates, and the swap does not interrupt the rise: from zero it ends at
    // 2.406.
    expect_color(drawn().color(), 0, 204, 204, c.matcolor0 + 401 * 0.006f);
    for (const auto& m : {mat1, mat2})
        EXPECT_FALSE(m->has_color("_Color")) << m->name();
    EXPECT_TRUE(f.errors().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, ColourFadeSwap, ::testing::ValuesIn(kFadeCases),
                         testing_support::CaseName{});

TEST(OwnCopyFailures, WithoutARendererStartAndEveryFrameFail) {
    MaterialEffectsFixture f;
    ChangeTextre* flipper = nullptr;
    ColorFadePlus* fade = nullptr;
    f.build([&](host::Object& content) {
        flipper = &content.create_child("TextureFlipper").add_component<ChangeTextre>();
        fade = &content.create_child("ColourFadeSwap").add_component<ColorFadePlus>();
    });
    f.show();
    f.run_through(S + 2);
    // Per component: one at start, one in each of the three frames.
    EXPECT_EQ(f.errors().size(), 8u);
    EXPECT_NEAR(flipper->matcolor, 0.018f, kTol);  // the step before the failure stays
    EXPECT_NEAR(fade->matcolor, 0.018f, kTol);
}

// ---- Mate ----------------------------------------------------------------------

class StagedFade : public ::testing::Test {
protected:
    // mats keeps all three materials even when mat2 is left unset, so a test can show that the
    // unassigned one was not changed. Elsewhere is a root of its own, which show() and hide() do
    // not touch.
    void build(bool with_mat2 = true) {
        for (int i = 0; i < 3; ++i)
            mats.push_back(f.material("Mat" + std::to_string(i + 1)));
        f.build([&](host::Object& content) {
            auto& obj = content.create_child("ColourFadeSwap");
            mate = &obj.add_component<Mate>();
            mate->mat1 = mats[0];
            mate->mat2 = with_mat2 ? mats[1] : nullptr;
            mate->mat3 = mats[2];
            // Another object elsewhere draws with mat1 too.
            content.scene()
                .create_root("Elsewhere")
                .add_component<host::MeshRenderer>()
                .sharedMaterials = {mats[0]};
        });
    }
    std::vector<int> queues() const {
        std::vector<int> q;
        for (const auto& m : mats)
            q.push_back(m->render_queue());
        return q;
    }

    MaterialEffectsFixture f;
    std::vector<host::MaterialPtr> mats;
    Mate* mate = nullptr;
};

// Rows come in pairs, the last frame before a change and the frame of the change: flags after 6,
// 18 and 30 frames (0.1, 0.3 and 0.5 s), and the queue of all three materials after 120 (2 s).
TEST_F(StagedFade, FlagsAndQueuesFollowTheTimeline) {
    build();
    f.show();
    struct Step {
        std::uint64_t frame;
        bool one, two, three;
        int queue;
    };
    // clang-format off
    const Step steps[] = {
        {.frame = S + 5, .one = false, .two = false, .three = false, .queue = 2000},
        {.frame = S + 6, .one = true, .two = false, .three = false, .queue = 2000},
        {.frame = S + 17, .one = true, .two = false, .three = false, .queue = 2000},
        {.frame = S + 18, .one = true, .two = true, .three = false, .queue = 2000},
        {.frame = S + 29, .one = true, .two = true, .three = false, .queue = 2000},
        {.frame = S + 30, .one = true, .two = true, .three = true, .queue = 2000},
        {.frame = S + 119, .one = true, .two = true, .three = true, .queue = 2000},
        {.frame = S + 120, .one = true, .two = true, .three = true, .queue = 3000},
    };
    // clang-format on
    for (const Step& s : steps) {
        f.run_through(s.frame);
        EXPECT_EQ(mate->One, s.one) << s.frame - S;
        EXPECT_EQ(mate->Two, s.two) << s.frame - S;
        EXPECT_EQ(mate->Three, s.three) << s.frame - S;
        EXPECT_EQ(queues(), std::vector<int>(3, s.queue)) << s.frame - S;
    }
    EXPECT_TRUE(f.errors().empty());
}

TEST_F(StagedFade, EachColourIsWrittenBeforeItsLevelRisesAndIsNeverClamped) {
    build();
    f.show();
    f.run_through(S + 6);
    EXPECT_FALSE(mats[0]->has_color("_Color"));  // flag set after this frame's hook
    f.run_through(S + 7);
    expect_color(mats[0]->color(), 0, 0, 0, 0);  // black and fully transparent first
    EXPECT_NEAR(mate->m1, 0.005f, kTol);
    // 250 writes: the last at level 249 × 0.005.
    f.run_through(S + 256);
    // The first write, in S + 7, used level 0, so the 250th, in S + 256, uses 249 × 0.005 = 1.245.
    const float level = 249 * 0.005f;
    expect_color(mats[0]->color(), level, level, level, level);
    EXPECT_GT(mats[0]->color().a, 1.0f);
    // Shared: the other renderer draws the same changed material.
    auto& elsewhere = f.at("Elsewhere").require_component<host::MeshRenderer>();
    EXPECT_EQ(elsewhere.drawn_materials().front(), mats[0]);
}

TEST_F(StagedFade, HiddenBeforeTheSecondFlagOnlyTheFirstEverFades) {
    build();
    f.show();
    f.run_through(S + 11);  // hidden at 0.2 s, before Two
    // This just queues the change for S + 12, so m1 can still be read after the call: it holds the
    // five updates of S + 7 to S + 11, about 0.025.
    f.hide();
    const float m1_hidden = mate->m1;
    f.run_through(S + 300);
    EXPECT_EQ(mate->m1, m1_hidden);  // and the shared colour stays as left
    // Showing again does not restart the routine that sets the flags, so Two and Three stay false.
    // One is still true and its fade resumes at once: S + 301 to S + 700 is 400 updates.
    f.show();
    f.run_through(S + 700);
    EXPECT_TRUE(mate->One);
    EXPECT_FALSE(mate->Two);
    EXPECT_FALSE(mate->Three);
    EXPECT_NEAR(mate->m1, m1_hidden + 400 * 0.005f, 1e-3f);
    EXPECT_FALSE(mats[1]->has_color("_Color"));
    EXPECT_EQ(queues(), std::vector<int>(3, 2000));
}

// Two is set in S + 18, so the hook fails from S + 19 to S + 120, 102 frames. The routine needs
// mat2 just in its last step, which moves mat1 to 3000 and then fails, leaving mat3 at 2000. m2
// stays 0 because the failure comes before the level rises.
TEST_F(StagedFade, AnUnsetMaterialFailsTheHookFromItsFlagAndStopsTheQueueStep) {
    build(false);
    f.show();
    f.run_through(S + 120);
    // From S + 19 on every hook fails at mat2, before mat3's fade.
    EXPECT_EQ(f.errors().size(), 102u + 1u);  // 102 hooks, and the routine's last step
    EXPECT_NEAR(mate->m2, 0.0f, kTol);
    EXPECT_TRUE(mate->Three);
    EXPECT_FALSE(mats[2]->has_color("_Color"));
    EXPECT_EQ(queues(), (std::vector<int>{3000, 2000, 2000}));
}

}  // namespace
