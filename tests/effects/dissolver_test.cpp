/*
 * Tests Dissolver, which moves the "_DissolveAmount" of its renderers' own material copies between
 * 0 and 1. An immediate toggle returns whether it was accepted and is refused while another
 * immediate ramp runs; queued toggles wait in routineQueue and are worked off one after another by
 * a coordinator routine. Both kinds flip the same direction flags and write to the same materials,
 * so the tests pin down the order of calls and routine steps within a frame. Private state is read
 * by name through the fixture, and frame 0 starts the component before the first toggle in frame
 * 1.
 */
#include "effects/dissolver.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "effects/effects_fixture.hpp"
#include "support/case_name.hpp"

namespace {

using effects::Dissolver;
using effects::MeshesDetection;
using effects::MeshRenderType;
using testing_support::EffectsFixture;

// At 4 fps every frame time is 0.25 s, exact in binary, so a 2 s ramp
// writes 0.125, 0.25, ..., 1 in eight frames and ends in the ninth.
class DissolverTest : public ::testing::Test {
protected:
    // The default argument lets the test macros construct the fixture without arguments.
    explicit DissolverTest(double fps = 4.0) : f(fps) {}

    // "Model" carries the controller and a mesh renderer using "Shared".
    void build(float duration = 2.0f, bool active = true) {
        f.load([&, duration, active](host::Scene& scene) {
            auto& model = scene.create_root("Model", active);
            mesh = &f.renderer(model, {f.shared("Shared")});
            d = &model.add_component<Dissolver>();
            d->Duration = duration;
        });
    }
    // Private fields are found by their registered names, so renaming one in the component makes
    // these helpers throw at run time and not fail to compile.
    bool finished() { return f.field<bool>(*d, "m_Finished"); }
    bool materialized() { return f.field<bool>(*d, "m_Materialized"); }
    bool dissolved() { return f.field<bool>(*d, "m_Dissolved"); }
    float amount() { return f.field<float>(*d, "m_DissolveAmount"); }
    // Returns the live list by reference, so it shows changes the controller makes later.
    std::vector<host::MaterialPtr>& materials() {
        return f.field<std::vector<host::MaterialPtr>>(*d, "materials");
    }
    // The material in the asset table, as opposed to the copy that the renderer draws with.
    float shared_value() {
        return f.runtime.assets().material("Shared")->get_float("_DissolveAmount");
    }
    // Makes the call at the start of the next frame and then runs that frame. A refused toggle
    // therefore costs a frame too, and an accepted one has already made its first write on return.
    bool toggle() {
        bool accepted = false;
        f.in_next_frame([&] { accepted = d->MaterializeDissolve(); });
        return accepted;
    }
    // Runs n frames and returns the value drawn after each.
    std::vector<float> values(int n) {
        std::vector<float> out;
        for (int i = 0; i < n; ++i) {
            f.frames(1);
            out.push_back(EffectsFixture::drawn(*mesh));
        }
        return out;
    }

    EffectsFixture f;
    host::MeshRenderer* mesh = nullptr;
    Dissolver* d = nullptr;
};

TEST_F(DissolverTest, RampsOneStepPerFrameCountingTheToggleFrameAndEndsAFrameAfterTheLastWrite) {
    build();
    f.frames(1);  // frame 0: started, nothing written
    // Starting the component makes the copies but leaves the authored 0.5 in them.
    EXPECT_FLOAT_EQ(EffectsFixture::drawn(*mesh), 0.5f);

    ASSERT_TRUE(toggle());  // frame 1
    std::vector<float> seen{EffectsFixture::drawn(*mesh)};
    EXPECT_FALSE(finished());
    EXPECT_TRUE(dissolved());
    EXPECT_FALSE(materialized());
    // Frames 2 to 8, which with the toggle frame make the eight writes of a 2 s ramp.
    for (float v : values(7))
        seen.push_back(v);
    EXPECT_EQ(seen, (std::vector<float>{0.125f, 0.25f, 0.375f, 0.5f, 0.625f, 0.75f, 0.875f, 1.0f}));
    EXPECT_FALSE(finished()) << "the ramp ends one frame after writing 1";
    f.frames(1);
    EXPECT_TRUE(finished());
    EXPECT_FLOAT_EQ(amount(), 1.0f);

    // Frame 10. The flags say dissolved, so this toggle goes back from 1 to 0.
    ASSERT_TRUE(toggle());
    seen = {EffectsFixture::drawn(*mesh)};
    // Seven more writes down to 0, then the frame that ends the ramp and repeats the last value.
    for (float v : values(8))
        seen.push_back(v);
    EXPECT_EQ(seen,
              (std::vector<float>{0.875f, 0.75f, 0.625f, 0.5f, 0.375f, 0.25f, 0.125f, 0.0f, 0.0f}));
    EXPECT_TRUE(finished());
    EXPECT_TRUE(materialized());
    EXPECT_FALSE(dissolved());

    EXPECT_FLOAT_EQ(shared_value(), 0.5f) << "only the renderer's own copy changes";
    // The controller and the renderer hold the same material object, which is how a write by one
    // becomes visible in the other.
    EXPECT_EQ(mesh->drawn_materials().at(0), materials().at(0));
    EXPECT_TRUE(f.errors().empty());
}

TEST_F(DissolverTest, AToggleWhileAnImmediateRampRunsIsRefusedUntilTheStepThatEndsIt) {
    build();
    f.frames(1);
    ASSERT_TRUE(toggle());     // frame 1: writes 0.125
    EXPECT_FALSE(toggle());    // frame 2
    EXPECT_TRUE(dissolved());  // unchanged
    f.frames(6);               // frame 8 writes 1
    // The call arrives with the frame's events, while the ramp's last step comes later in the
    // frame. A caller that retries each frame therefore loses one frame between two ramps.
    EXPECT_FALSE(toggle());    // frame 9: refused before the ramp's step ends it
    EXPECT_TRUE(finished());   // ... which it does later in that frame
    ASSERT_TRUE(toggle());     // frame 10: the materialise ramp
    // The first write of the way back is 1 - 0.125.
    EXPECT_FLOAT_EQ(EffectsFixture::drawn(*mesh), 0.875f);
}

class InstantRamp : public DissolverTest, public ::testing::WithParamInterface<float> {};

TEST_P(InstantRamp, FlipsTheFlagsInsideTheCallAndWritesNothing) {
    build(GetParam());
    f.frames(1);
    bool accepted = false;
    // The check runs inside the posted action, so it sees the flag before any routine of that
    // frame could have set it.
    f.in_next_frame([&] {
        accepted = d->MaterializeDissolve();
        EXPECT_TRUE(finished()) << "set within the call";
    });
    EXPECT_TRUE(accepted);
    EXPECT_TRUE(dissolved());
    EXPECT_FLOAT_EQ(EffectsFixture::drawn(*mesh), 0.5f) << "the copy keeps its value";
    // Accepted in the very next frame, because a ramp without length leaves nothing running that
    // could refuse it.
    EXPECT_TRUE(toggle());
    EXPECT_TRUE(materialized());
}

INSTANTIATE_TEST_SUITE_P(
    DurationZeroOrLess, InstantRamp, ::testing::Values(0.0f, -1.0f, NAN), [](const auto& test) {
        // NaN has to be tested first: NaN < 0 is false, so it would otherwise be named "Zero" and
        // clash with the real zero case, and test names must be unique.
        return std::string(std::isnan(test.param) ? "NaN" : test.param < 0 ? "Negative" : "Zero");
    });

TEST_F(DissolverTest, DurationIsReadWhenEachToggleIsMade) {
    build(2.0f);
    f.frames(1);
    f.in_next_frame([&] {
        d->QueueMaterializeDissolve();  // 2 s
        d->Duration = 1.0f;
        d->QueueMaterializeDissolve();  // 1 s
        d->Duration = 4.0f;
    });
    // The entry holds the duration read when it was queued, 1 s, and not the 4 s set afterwards.
    EXPECT_EQ(d->routineQueue, (std::vector<float>{1.0f}));
    EXPECT_FLOAT_EQ(EffectsFixture::drawn(*mesh), 0.125f) << "the 2 s toggle began at once";
    // The 2 s toggle writes in frames 1 to 8. In frame 9 the 1 s toggle takes its first step of
    // 0.25 down from 1, giving 0.75; had it used 4 s, the value would be 0.9375.
    f.frames(8);  // frame 9: the 2 s ramp ends and the 1 s one begins, writing 0.75
    EXPECT_TRUE(d->routineQueue.empty());
    EXPECT_FLOAT_EQ(EffectsFixture::drawn(*mesh), 0.75f);
}

TEST_F(DissolverTest, QueuedTogglesRunOneAfterAnotherAlternatingAndLeaveTheImmediateToggleFree) {
    build(1.0f);
    f.frames(1);
    f.in_next_frame([&] {  // frame 1
        for (int i = 0; i < 3; ++i)
            d->QueueMaterializeDissolve();
    });
    // The coordinator took the first one at once: a 1 s dissolve, frames 1-4.
    EXPECT_EQ(d->routineQueue.size(), 2u);
    EXPECT_FLOAT_EQ(EffectsFixture::drawn(*mesh), 0.25f);
    EXPECT_TRUE(finished()) << "a queued ramp never clears m_Finished";
    // Frames 2 to 5. Unlike two immediate toggles, queued ones have no idle frame between them, so
    // the final 1 is drawn for a single frame.
    EXPECT_EQ(values(4), (std::vector<float>{0.5f, 0.75f, 1.0f, 0.75f}))
        << "ends in frame 5, and the next (a materialise) begins in that same frame";
    EXPECT_EQ(d->routineQueue.size(), 1u);
    // Frames 6 to 8 draw 0.5, 0.25 and 0, and in frame 9 the third toggle dissolves again from 0
    // to 0.25.
    f.frames(4);  // frame 9: the third one begins
    EXPECT_TRUE(d->routineQueue.empty());
    EXPECT_TRUE(dissolved());
    EXPECT_FLOAT_EQ(EffectsFixture::drawn(*mesh), 0.25f);
}

TEST_F(DissolverTest, AnImmediateToggleDuringAQueuedRampRunsBesideItTheOtherWay) {
    build(2.0f);
    f.frames(1);
    f.in_next_frame([&] { d->QueueMaterializeDissolve(); });  // frame 1: dissolve, 0.125
    f.frames(3);                                              // frame 4: 0.5
    // Frame 5: the call writes 0.875 as the frame's events arrive, and the
    // queued ramp, resumed later in that frame, 0.625 over it.
    ASSERT_TRUE(toggle());
    EXPECT_TRUE(materialized());
    EXPECT_FLOAT_EQ(amount(), 0.625f);
    // From then on the immediate ramp's wait began first, so it resumes
    // first and the queued one decides what is shown.
    EXPECT_EQ(values(2), (std::vector<float>{0.75f, 0.875f}));
    EXPECT_FLOAT_EQ(amount(), 0.875f);
}

TEST_F(DissolverTest, ZeroLengthQueuedTogglesDrainInOneFrame) {
    build(0.0f);
    f.frames(1);
    f.in_next_frame([&] {
        // The controller begins materialised and each toggle flips it, so 1001 flips leave it
        // dissolved. The large count also shows that a toggle without length does not cost a
        // frame.
        for (int i = 0; i < 1001; ++i)
            d->QueueMaterializeDissolve();
    });
    EXPECT_TRUE(d->routineQueue.empty());
    EXPECT_TRUE(dissolved()) << "an odd count of toggles";
    EXPECT_TRUE(finished());
    EXPECT_TRUE(f.errors().empty());
}

TEST_F(DissolverTest, TogglesQueuedBeforeStartDriveTheMaterialsFromTheirFirstStep) {
    build(2.0f, false);
    f.frames(1);
    // Called while the object is still inactive, so both entries just wait until the activation.
    d->QueueMaterializeDissolve();
    d->QueueMaterializeDissolve();
    f.in_next_frame([&] { f.at("Model").set_active(true); });  // frame 1: start
    // The copies must exist before the coordinator's first write, or that write would reach no
    // material and 0.125 would not be drawn.
    EXPECT_EQ(materials().size(), 1u);
    EXPECT_FLOAT_EQ(EffectsFixture::drawn(*mesh), 0.125f);
    EXPECT_TRUE(dissolved());
    EXPECT_FALSE(materialized()) << "exactly one direction flag is set";
    EXPECT_EQ(d->routineQueue.size(), 1u);
}

TEST_F(DissolverTest, DeactivationStopsTheRampResetsTheFlagsAndStrandsTheQueue) {
    build(2.0f);
    f.frames(1);
    f.in_next_frame([&] {  // frame 1
        d->QueueMaterializeDissolve();
        d->QueueMaterializeDissolve();
    });
    // Frames 2 to 5, so the first entry has made five of its eight writes: 5 × 0.125 = 0.625.
    f.frames(4);                                                // frame 5: 0.625
    f.in_next_frame([&] { f.at("Model").set_active(false); });  // frame 6, before the step
    EXPECT_FLOAT_EQ(EffectsFixture::drawn(*mesh), 0.625f) << "the copy keeps the last value";
    // The controller's own amount goes back to 0 while the material copy keeps 0.625, so the two
    // differ until the next ramp writes.
    EXPECT_FLOAT_EQ(amount(), 0.0f);
    EXPECT_TRUE(materialized());
    EXPECT_FALSE(dissolved());
    EXPECT_TRUE(finished());
    EXPECT_EQ(d->routineQueue.size(), 1u);

    f.in_next_frame([&] { f.at("Model").set_active(true); });  // frame 7
    // Twenty frames are more than the waiting 2 s entry would need, so an unchanged queue means
    // that no coordinator is running.
    f.frames(20);
    EXPECT_EQ(d->routineQueue.size(), 1u) << "nothing works the queue off any more";
    // Queueing does not start a new coordinator either; the entry is just added to the one left
    // behind.
    f.in_next_frame([&] { d->QueueMaterializeDissolve(); });
    EXPECT_EQ(d->routineQueue.size(), 2u);
    EXPECT_FLOAT_EQ(EffectsFixture::drawn(*mesh), 0.625f);
    ASSERT_TRUE(toggle()) << "the immediate toggle still works";
    EXPECT_FLOAT_EQ(EffectsFixture::drawn(*mesh), 0.125f) << "a dissolve from 0 again";
}

TEST_F(DissolverTest, AToggleTheHostRefusesOnAnInactiveObjectLeavesTheControllerFree) {
    build(2.0f);
    f.frames(1);
    f.in_next_frame([&] { f.at("Model").set_active(false); });
    // Called directly and not through toggle(), since the object is already inactive and no frame
    // has to run.
    EXPECT_FALSE(d->MaterializeDissolve());
    // The flags must be as they were before the call. If m_Finished stayed clear, later toggles
    // would be refused with no ramp left to set it again.
    EXPECT_TRUE(finished());
    EXPECT_TRUE(materialized());
    EXPECT_EQ(f.errors(), (std::vector<std::string>{
                              "error: Model Dissolver.Dissolve: routine not started: the object "
                              "is inactive"}))
        << "the host logs the refusal";
    f.in_next_frame([&] { f.at("Model").set_active(true); });
    ASSERT_TRUE(toggle());
    EXPECT_FLOAT_EQ(EffectsFixture::drawn(*mesh), 0.125f);
}

TEST_F(DissolverTest, CopiesStayUsableWhenTheirRendererChangesMaterialOrIsDestroyed) {
    build(2.0f);
    f.frames(1);
    ASSERT_TRUE(toggle());
    // A second owner, so the copy can still be read after the object that used it has been
    // destroyed.
    const host::MaterialPtr copy = materials().at(0);
    mesh->set_shared_material(f.shared("Other", 0.3f));
    f.frames(1);
    // The controller holds the material itself and does not ask the renderer for it, so its second
    // write, 0.25, goes to the old copy.
    EXPECT_FLOAT_EQ(copy->get_float("_DissolveAmount"), 0.25f) << "the orphaned copy takes writes";
    EXPECT_FLOAT_EQ(EffectsFixture::drawn(*mesh), 0.3f) << "the renderer draws its new material";
    EXPECT_FLOAT_EQ(f.runtime.assets().material("Other")->get_float("_DissolveAmount"), 0.3f);

    f.in_next_frame([&] { mesh->object().destroy(); });
    f.frames(10);
    // The object goes at the start of the frame, before the ramp's next step, so the 0.375 that
    // was due is never written.
    EXPECT_FLOAT_EQ(copy->get_float("_DissolveAmount"), 0.25f) << "destroyed with its object";
    EXPECT_TRUE(f.errors().empty());
}

TEST_F(DissolverTest, ATimeScaleOfZeroHoldsTheValueAndTheRampNeverEnds) {
    build(2.0f);
    f.frames(1);
    ASSERT_TRUE(toggle());
    f.frames(1);  // 0.25
    f.runtime.clock().set_time_scale(0.0f);
    // With the scale at 0 each frame adds no time, so the routine keeps running but writes 0.25
    // again.
    EXPECT_EQ(values(20), std::vector<float>(20, 0.25f));
    EXPECT_FALSE(finished());
    f.runtime.clock().set_time_scale(1.0f);
    // One normal step of 0.125 from the held value: the 20 stopped frames are not made up for.
    EXPECT_EQ(values(1), std::vector<float>{0.375f});
}

// Where the renderers are collected, on this tree:
//   Root          mesh renderer (1 slot)
//   Root/Model    the controller, mesh renderer (3 slots), skinned (1 slot)
//   Model/Child   mesh renderer; below it Off (inactive at start) and Hidden
//                 (its renderer switched off), each with a mesh renderer
// clang-format off
struct CollectCase {
    const char* name;
    MeshesDetection detection;
    MeshRenderType kind;
    std::vector<const char*> driven;  // the renderers' objects, in collection order
    // The sum of the material slots over the driven renderers, which is also the expected number
    // of copies.
    std::size_t slots;
};
// The slot sums come from the tree above: Children has 3 + 1 + 1, where Hidden counts although its
// renderer is off and Off does not because its object is inactive; Parents has 3 + 1. In
// NoneOfKind the parent has no skinned renderer, so the search finds just the one on the
// controller's own object.
const CollectCase kCollectCases[] = {
    {.name = "OwnObject",   .detection = MeshesDetection::GetComponents,           .kind = MeshRenderType::MeshRenderer,        .driven = {"Root/Model"},                                         .slots = 3},
    {.name = "Children",    .detection = MeshesDetection::GetComponentsInChildren, .kind = MeshRenderType::MeshRenderer,        .driven = {"Root/Model", "Root/Model/Child", "Root/Model/Child/Hidden"}, .slots = 5},
    {.name = "Parents",     .detection = MeshesDetection::GetComponentsInParents,  .kind = MeshRenderType::MeshRenderer,        .driven = {"Root/Model", "Root"},                                 .slots = 4},
    {.name = "OwnSkinned",  .detection = MeshesDetection::GetComponents,           .kind = MeshRenderType::SkinnedMeshRenderer, .driven = {"Root/Model"},                                         .slots = 1},
    {.name = "NoneOfKind",  .detection = MeshesDetection::GetComponentsInParents,  .kind = MeshRenderType::SkinnedMeshRenderer, .driven = {"Root/Model"},                                         .slots = 1},
};
// clang-format on

class Collects : public ::testing::TestWithParam<CollectCase> {};

TEST_P(Collects, TheRenderersOfItsKindWhereItLooksOnceAtStart) {
    const CollectCase& c = GetParam();
    EffectsFixture f(4.0);
    Dissolver* d = nullptr;
    f.load([&](host::Scene& scene) {
        auto& root = scene.create_root("Root");
        f.renderer(root, {f.shared("Up")});
        auto& model = root.create_child("Model");
        f.renderer(model, {f.shared("A"), f.shared("B"), f.shared("C")});
        f.renderer<host::SkinnedMeshRenderer>(model, {f.shared("Skin")});
        auto& child = model.create_child("Child");
        f.renderer(child, {f.shared("Kid")});
        f.renderer(child.create_child("Off", false), {f.shared("Late")});
        // Switches off the renderer and leaves its object active, in contrast to Off above.
        f.renderer(child.create_child("Hidden"), {f.shared("Hid")}).set_enabled(false);
        d = &model.add_component<Dissolver>();
        d->Duration = 2.0f;
        d->meshesDetection = c.detection;
        d->meshRenderType = c.kind;
    });
    // The controller starts in this frame and collects its renderers, so what is activated
    // afterwards comes too late.
    f.frames(1);
    f.at("Root/Model/Child/Off").set_active(true);  // too late to be collected
    f.in_next_frame([&] { d->MaterializeDissolve(); });

    const bool skinned = c.kind == MeshRenderType::SkinnedMeshRenderer;
    std::size_t slots = 0;
    for (const char* path : {"Root", "Root/Model", "Root/Model/Child", "Root/Model/Child/Off",
                             "Root/Model/Child/Hidden"}) {
        host::Object& o = f.at(path);
        // The cast gives both branches a common type, since pointers to the two renderer kinds do
        // not convert to each other.
        host::Renderer* r =
            skinned ? static_cast<host::Renderer*>(o.get_component<host::SkinnedMeshRenderer>())
                    : o.get_component<host::MeshRenderer>();
        const bool expected =
            std::find_if(c.driven.begin(), c.driven.end(),
                         [&](const char* p) { return std::string(p) == path; }) != c.driven.end() &&
            r != nullptr;
        SCOPED_TRACE(path);
        // Objects without a renderer of the case's kind, such as Root in the skinned cases, have
        // nothing to compare.
        if (r == nullptr) continue;
        EXPECT_EQ(r->owns_copies(), expected);
        // One step of a 2 s ramp gives 0.125 in each slot of a collected renderer; the others
        // still draw the shared 0.5.
        for (std::size_t i = 0; i < r->drawn_materials().size(); ++i)
            EXPECT_FLOAT_EQ(EffectsFixture::drawn(*r, i), expected ? 0.125f : 0.5f);
        if (expected) slots += r->drawn_materials().size();
    }
    EXPECT_EQ(f.field<std::vector<host::MaterialPtr>>(*d, "materials").size(), slots);
    EXPECT_EQ(slots, c.slots);
    const auto& meshes = f.field<std::vector<host::Ref<host::MeshRenderer>>>(*d, "meshRenderers");
    const auto& skins =
        f.field<std::vector<host::Ref<host::SkinnedMeshRenderer>>>(*d, "skinnedMeshRenderers");
    EXPECT_EQ(skinned ? skins.size() : meshes.size(), c.driven.size());
    // The list of the other kind must stay empty even though Root/Model carries both kinds.
    EXPECT_TRUE(skinned ? meshes.empty() : skins.empty());
    for (const host::MaterialPtr& m :
         {f.runtime.assets().material("A"), f.runtime.assets().material("Skin")})
        EXPECT_FLOAT_EQ(m->get_float("_DissolveAmount"), 0.5f) << m->name() << " is shared";
}

INSTANTIATE_TEST_SUITE_P(Detection, Collects, ::testing::ValuesIn(kCollectCases),
                         testing_support::CaseName{});

TEST(DissolverEmpty, WithNoRendererTheRampsStillRunTheirTimeAndFlags) {
    EffectsFixture f(4.0);
    Dissolver* d = nullptr;
    f.load([&](host::Scene& scene) {
        d = &scene.create_root("Bare").add_component<Dissolver>();
        d->Duration = 1.0f;
    });
    f.frames(1);
    f.in_next_frame([&] { EXPECT_TRUE(d->MaterializeDissolve()); });
    EXPECT_FALSE(f.field<bool>(*d, "m_Finished"));
    // A 1 s ramp writes in frames 1 to 4 and ends in frame 5, the same timing as with materials to
    // write to.
    f.frames(4);
    EXPECT_TRUE(f.field<bool>(*d, "m_Finished"));
    EXPECT_FLOAT_EQ(f.field<float>(*d, "m_DissolveAmount"), 1.0f);
    EXPECT_TRUE(f.errors().empty());
}

}  // namespace
