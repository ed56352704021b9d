/*
 * Tests the two components that start an effect when their object becomes active: DemoHelper,
 * which hides its mesh for a second, toggles a Dissolver and shows the length of its queue in a
 * label, and MeshHack, which hides one renderer for a second. DriverTest::build makes a new
 * runtime and runs frame 0 with the content inactive, so the first show(true) activates the driver
 * in frame 1, and the frame numbers in the tests count from there. The tests then step to the
 * frames on either side of an expected change and compare flags, label text and drawn values.
 */
#include "effects/dissolve_drivers.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effects/dissolver.hpp"
#include "effects/effects_fixture.hpp"
#include "support/case_name.hpp"

namespace {

using effects::DemoHelper;
using effects::Dissolver;
using effects::MeshHack;
using testing_support::EffectsFixture;

// The defaults keep the arithmetic exact: at 4 fps a frame is 0.25 s, so one second is 4 frames
// and a 2 s ramp is 8 writes of 0.125.
struct DriverSetup {
    double fps = 4.0;
    float duration = 2.0f;
    bool autom = true;
    bool two_second = true;
    // When clear, d stays null in a new DriverTest, so flag() must not be called.
    bool with_dissolver = true;
    bool with_label = true;
};

// "Content" (inactive) holds "Model": a mesh renderer, the controller and
// the driver; the driver's label is on a canvas.
class DriverTest : public ::testing::Test {
protected:
    void build(const DriverSetup& s) {
        // Assigning a new fixture destroys the previous runtime, so component pointers from an
        // earlier build dangle until the builder below has set them again.
        f = std::make_unique<EffectsFixture>(s.fps);
        f->load([&](host::Scene& scene) {
            auto& model = scene.create_root("Content", false).create_child("Model");
            mesh = &f->renderer(model, {f->shared("Shared")});
            if (s.with_dissolver) {
                d = &model.add_component<Dissolver>();
                d->Duration = s.duration;
            }
            helper = &model.add_component<DemoHelper>();
            helper->autom = s.autom;
            helper->TwoSecond = s.two_second;
            auto& canvas = scene.create_root("Canvas");
            canvas.add_component<host::Canvas>();
            label = &canvas.create_child("Queue").add_component<host::Text>();
            label->text = "-";
            if (s.with_label) helper->m_text = label;
        });
        f->frames(1);
    }
    void show(bool shown) {
        // Each call also advances the clock by one frame, which the frame counts in the tests rely
        // on.
        f->in_next_frame([&] { f->at("Content").set_active(shown); });
    }
    float drawn() { return EffectsFixture::drawn(*mesh); }
    bool flag(const char* name) { return f->field<bool>(*d, name); }

    std::unique_ptr<EffectsFixture> f;
    host::MeshRenderer* mesh = nullptr;
    Dissolver* d = nullptr;
    DemoHelper* helper = nullptr;
    host::Text* label = nullptr;
};

TEST_F(DriverTest, WithTheDefaultsEachActivationPlaysOneDissolveRampWithTheMeshHiddenForOneSecond) {
    // 2.7 s at 60 fps is 162 steps, hence the first value of 1/162. The ramp outlasts the 2 s
    // after which stop is set, so no second ramp follows it within this activation.
    build({.fps = 60.0, .duration = 2.7f});
    show(true);  // frame 1
    EXPECT_FALSE(mesh->enabled());
    EXPECT_FALSE(flag("m_Finished"));
    EXPECT_NEAR(drawn(), 1.0f / 162.0f, 1e-6f) << "the first write, in the frame of the activation";
    // The label shows the queue length, which stays 0 because the driver uses the immediate toggle
    // and not the queue.
    EXPECT_EQ(label->text, "0");
    f->run_through_frame(60);
    EXPECT_FALSE(mesh->enabled());
    f->run_through_frame(61);
    EXPECT_TRUE(mesh->enabled()) << "1 s after the activation";
    f->run_through_frame(120);
    EXPECT_FALSE(helper->stop);
    f->run_through_frame(121);
    EXPECT_TRUE(helper->stop) << "2 s after the activation";
    // A marker text: if the driver still refreshed the label, the next frame would overwrite it.
    label->text = "-";
    f->frames(1);
    EXPECT_EQ(label->text, "-") << "no longer refreshed";
    f->run_through_frame(163);
    // The value has already reached 1 here, but the flag follows in the step that ends the ramp,
    // one frame later.
    EXPECT_FALSE(flag("m_Finished"));
    EXPECT_FLOAT_EQ(drawn(), 1.0f);
    f->run_through_frame(164);
    EXPECT_TRUE(flag("m_Finished"));
    EXPECT_TRUE(flag("m_Dissolved"));

    show(false);
    EXPECT_FLOAT_EQ(drawn(), 1.0f) << "kept while inactive";
    show(true);
    EXPECT_NEAR(drawn(), 1.0f / 162.0f, 1e-6f) << "a new dissolve ramp from 0";
    EXPECT_TRUE(f->errors().empty());
}

TEST_F(DriverTest, DeactivatedAtOneAndAHalfSecondsTheRampStopsAtItsValueAndTheNextStartsFromZero) {
    build({.fps = 60.0, .duration = 2.7f});
    show(true);                // frame 1
    f->run_through_frame(90);  // the ramp's 90th write: 1.5 / 2.7
    show(false);               // frame 91
    // 90 writes of 1/162 give about 0.556, the same as 1.5 / 2.7. Frame 91 adds nothing because
    // the deactivation comes before that frame's ramp step.
    EXPECT_NEAR(drawn(), 1.5f / 2.7f, 1e-5f);
    EXPECT_TRUE(flag("m_Materialized"));
    EXPECT_TRUE(flag("m_Finished"));
    EXPECT_FALSE(helper->stop);
    show(true);
    // Deactivation put the flags back to materialised, so the new activation dissolves again and
    // does not play the opposite direction.
    EXPECT_TRUE(flag("m_Dissolved"));
    EXPECT_NEAR(drawn(), 1.0f / 162.0f, 1e-6f);
}

TEST_F(DriverTest,
       DeactivatedWithinTheFirstSecondTheMeshStaysHiddenUntilASecondAfterTheNextActivation) {
    build({});
    show(true);   // frame 1
    show(false);  // frame 2
    // These are frames 3 to 12, far more than the 4 frames of one second. The mesh still stays
    // hidden, because deactivation stopped the wait that would have shown it.
    f->frames(10);
    EXPECT_FALSE(mesh->enabled());
    show(true);  // frame 13
    f->run_through_frame(16);
    EXPECT_FALSE(mesh->enabled());
    // Activation in frame 13 plus 4 frames of 0.25 s is frame 17.
    f->run_through_frame(17);
    EXPECT_TRUE(mesh->enabled());
}

// At 4 fps a 2 s ramp begun in frame f writes in f..f+7 and ends in f+8.
TEST_F(DriverTest, WithTwoSecondClearRampsAlternateEachBeginningTheFrameAfterTheLastEnded) {
    build({.two_second = false});
    show(true);  // frame 1: a dissolve, frames 1-8, ends in 9
    // The first value is from frame 1, and the 19 frames of the loop bring the list to frame 20.
    std::vector<float> seen{drawn()};
    for (int i = 0; i < 19; ++i) {
        f->frames(1);
        seen.push_back(drawn());
    }
    // clang-format off
    const std::vector<float> expected{
        0.125f, 0.25f, 0.375f, 0.5f, 0.625f, 0.75f, 0.875f, 1.0f,  // frames 1-8
        1.0f,                                                       // 9: the ramp ends
        0.875f, 0.75f, 0.625f, 0.5f, 0.375f, 0.25f, 0.125f, 0.0f,  // 10-17: materialise
        0.0f,                                                       // 18: ends
        0.125f, 0.25f};                                             // 19-20: dissolve again
    // clang-format on
    EXPECT_EQ(seen, expected);
    // Without TwoSecond the stop flag is never set during these 5 s, which is why the ramps keep
    // alternating.
    EXPECT_FALSE(helper->stop);
}

TEST_F(DriverTest, WithTwoSecondSetAndShortRampsTheRampsBegunBeforeTheStopDecideTheEnd) {
    // A 0.5 s ramp has two writes, 0.5 and 1, and ends in the third frame. The ramps therefore
    // begin in frames 1, 4 and 7, and the third ends in frame 9, the frame in which stop is set,
    // so none begins in frame 10. Three toggles, an odd number, leave the mesh dissolved.
    build({.duration = 0.5f});
    show(true);  // frame 1: dissolve 1-2, materialise 4-5, dissolve 7-8
    f->frames(20);
    EXPECT_TRUE(helper->stop);
    EXPECT_TRUE(flag("m_Dissolved"));
    EXPECT_TRUE(flag("m_Finished"));
    EXPECT_FLOAT_EQ(drawn(), 1.0f);
}

TEST_F(DriverTest, WithAutomClearNothingRampsAndTheLabelFreezesAfterTwoSeconds) {
    build({.autom = false});
    show(true);             // frame 1
    f->in_next_frame([&] {  // frame 2: the coordinator takes one in its routine phase
        d->QueueMaterializeDissolve();
        d->QueueMaterializeDissolve();
    });
    // The label was refreshed before the coordinator took its entry in the same frame, so it shows
    // 2 and drops to 1 a frame later.
    EXPECT_EQ(label->text, "2");
    f->frames(1);
    EXPECT_EQ(label->text, "1");
    EXPECT_TRUE(flag("m_Finished")) << "no immediate toggle";
    f->run_through_frame(9);  // OneSec sets stop in frame 9
    f->in_next_frame([&] {
        // The long duration applies to the three new entries; the one still waiting keeps its 2 s.
        // A 100 s ramp is 400 frames, so it is still running when the test ends.
        d->Duration = 100.0f;
        for (int i = 0; i < 3; ++i)
            d->QueueMaterializeDissolve();
    });
    f->frames(40);  // the second 2 s toggle ends in frame 18, a 100 s one begins
    // The three long entries lost one to the coordinator in frame 18. The label still shows the 1
    // of frame 9, which proves that it is frozen and not just equal to the queue length.
    EXPECT_EQ(d->routineQueue.size(), 2u);
    EXPECT_EQ(label->text, "1");
}

TEST_F(DriverTest, WithoutAControllerItFailsEachFrameOnlyWhenItHasALabel) {
    build({.with_dissolver = false});
    show(true);  // frame 1; stop is set in frame 9, after its every-frame hook
    f->frames(20);
    const std::vector<std::string> errors = f->errors();
    // One failure for each of frames 1 to 9. Frame 9 counts because stop is set after that frame's
    // hook has already run.
    ASSERT_EQ(errors.size(), 9u);
    EXPECT_EQ(errors.front(), "error: Content/Model DemoHelper.update: missing reference: not set");
    EXPECT_EQ(label->text, "-");

    // Without a label the missing controller causes no error, although the driver is active for
    // the same 20 frames.
    build({.with_dissolver = false, .with_label = false});
    show(true);
    f->frames(20);
    EXPECT_TRUE(f->errors().empty());
}

// Object "Blink" carries both renderer kinds and the blink.
struct BlinkCase {
    const char* name;
    bool skinned;
};

class Blink : public ::testing::TestWithParam<BlinkCase> {};

TEST_P(Blink, HidesOnlyTheRendererOfItsKindForOneSecond) {
    EffectsFixture f(4.0);
    host::Renderer* mesh = nullptr;
    host::Renderer* skin = nullptr;
    MeshHack* hack = nullptr;
    f.load([&](host::Scene& scene) {
        auto& o = scene.create_root("Blink", false);
        mesh = &f.renderer(o, {f.shared("M")});
        skin = &f.renderer<host::SkinnedMeshRenderer>(o, {f.shared("S")});
        hack = &o.add_component<MeshHack>();
        hack->SkindMeshRenderer = GetParam().skinned;
    });
    host::Renderer* blinking = GetParam().skinned ? skin : mesh;
    host::Renderer* other = GetParam().skinned ? mesh : skin;
    f.frames(1);
    f.in_next_frame([&] { f.at("Blink").set_active(true); });  // frame 1
    // Changing the choice in mid-blink must not switch the second half over to the other renderer.
    hack->SkindMeshRenderer = !hack->SkindMeshRenderer;        // read as the blink began
    f.run_through_frame(4);
    EXPECT_FALSE(blinking->enabled());
    EXPECT_TRUE(other->enabled());
    // Hidden in frame 1, shown 4 frames of 0.25 s later.
    f.run_through_frame(5);
    EXPECT_TRUE(blinking->enabled());
    EXPECT_TRUE(other->enabled());
    EXPECT_TRUE(f.errors().empty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, Blink,
                         ::testing::Values(BlinkCase{"Mesh", false}, BlinkCase{"Skinned", true}),
                         testing_support::CaseName{});

TEST(BlinkFailure, WithoutTheRendererTheActivationHookFailsAndNoBlinkRuns) {
    EffectsFixture f(4.0);
    f.load([&](host::Scene& scene) {
        auto& o = scene.create_root("Blink");
        f.renderer(o, {f.shared("M")});
        o.add_component<MeshHack>().SkindMeshRenderer = true;
    });
    // Ten frames but one error: the failure belongs to the activation hook, which runs once here,
    // and leaves no routine that could fail again.
    f.frames(10);
    ASSERT_EQ(f.errors().size(), 1u);
    EXPECT_EQ(f.errors().front(),
              "error: Blink MeshHack.on_enable: no SkinnedMeshRenderer on Blink");
    EXPECT_EQ(f.runtime.scheduler().live_count(), 0u);
}

}  // namespace
