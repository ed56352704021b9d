/*
 * Drives cue components through a scene on a fixed clock and checks, frame by frame, when they
 * show, hide, fade or call something. Each test builds the scene with its cues, schedules
 * activations of the object that holds them, then runs up to chosen frames and reads the switch
 * log, the error log or the drawn material. A cue's time counts from that activation, so at 60
 * frames a second a cue at 2 s acts 120 frames after it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "sequences/sequence_fixture.hpp"
#include "sequences/timeline.hpp"
#include "shell/menu_controller.hpp"

namespace {

using sequences::Timeline;
using sequences::TimelineAction;

// "Root/Cues" holds the cues; "Root/Thing" is what they act on, with a mesh
// renderer whose shared material is "Shared".
class TimelineTest : public ::testing::Test {
protected:
    // Each cue is a component of its own on the one Cues object. It uses `cues` and `thing`, so
    // call it only from build's callback, which runs once both exist.
    Timeline& cue(float at, TimelineAction action) {
        auto& c = cues->add_component<Timeline>();
        c.at = at;
        c.action = action;
        c.target = thing;
        return f.named(c);
    }
    // Both children start inactive: no cue runs before a test activates Root/Cues, and a Show has
    // something to change.
    void build(const std::function<void()>& add_cues) {
        f.load([&](host::Scene& scene) {
            auto& root = scene.create_root("Root");
            cues = &root.create_child("Cues", false);
            thing = &root.create_child("Thing", false);
            auto& r = thing->add_component<host::MeshRenderer>();
            // 0.25 is neither end of the fade tested below, so reading it back means nothing wrote
            // to the material.
            shared->set_float("_DissolveAmount", 0.25f);
            r.set_shared_material(shared);
            renderer = &r;
            add_cues();
        });
        f.watch({"Root/Thing"});
    }
    float amount() { return renderer->drawn_materials()[0]->get_float("_DissolveAmount"); }

    testing_support::SequenceFixture f;
    host::Object* cues = nullptr;
    host::Object* thing = nullptr;
    host::MeshRenderer* renderer = nullptr;
    host::MaterialPtr shared = std::make_shared<host::Material>("Shared", "dissolve");
};

TEST_F(TimelineTest, ShowsAndHidesAtTheirTimesAfterEachActivationAndReplays) {
    build([&] {
        cue(0.0f, TimelineAction::Show);
        cue(2.0f, TimelineAction::Hide);
    });
    f.set_active_at(10, "Root/Cues", true);
    // That hide was due in frame 10 + 120 = 130.
    f.set_active_at(60, "Root/Cues", false);  // before the hide: it never comes
    f.set_active_at(200, "Root/Cues", true);
    f.run_through(400);
    EXPECT_EQ(f.switched_on("Root/Thing"), 10);    // at 0: inside the activation
    EXPECT_EQ(f.switched_off("Root/Thing"), 320);  // 2 s after frame 200: f + 120
    EXPECT_TRUE(f.errors().empty());
}

TEST_F(TimelineTest, FadesTheRenderersOwnCopyByFrameTimeAndEndsExactly) {
    build([&] {
        cue(0.0f, TimelineAction::Show);
        Timeline& fade = cue(1.0f, TimelineAction::Fade);
        fade.from = 1.0f;
        fade.to = 0.0f;
        fade.duration = 1.0f;
    });
    f.set_active_at(0, "Root/Cues", true);
    // The cue is due in frame 60. With one second to go from 1 to 0, frame 90 is halfway, at 1 -
    // 30/60 = 0.5, and frame 120 must hold the exact end value.
    f.run_through(59);
    EXPECT_FLOAT_EQ(amount(), 0.25f);  // untouched before the cue
    f.run_through(60);
    EXPECT_FLOAT_EQ(amount(), 1.0f);
    f.run_through(90);
    EXPECT_NEAR(amount(), 0.5f, 1e-5f);
    f.run_through(119);
    EXPECT_GT(amount(), 0.0f);
    f.run_through(120);
    EXPECT_EQ(amount(), 0.0f);
    EXPECT_FLOAT_EQ(shared->get_float("_DissolveAmount"), 0.25f);  // the shared one is not faded
}

TEST_F(TimelineTest, FadesOneColourChannelAndAZeroDurationWritesTheEndAtOnce) {
    build([&] {
        Timeline& fade = cue(0.0f, TimelineAction::Fade);
        fade.property = "_Color.a";
        fade.to = 0.4f;
        fade.duration = 0.0f;
    });
    f.set_active_at(5, "Root/Cues", true);
    f.run_through(5);
    const host::Color c = renderer->drawn_materials()[0]->color();
    EXPECT_FLOAT_EQ(c.a, 0.4f);
    // Red keeps its value, so only the named channel was written.
    EXPECT_FLOAT_EQ(c.r, 1.0f);
}

TEST_F(TimelineTest, CallsTheBoundOperationAndLogsWhatIsMissing) {
    shell::UIManager* info = nullptr;
    build([&] {
        info = &cues->add_component<shell::UIManager>();
        info->MyPanelInfo = thing;
        Timeline& call = cue(0.5f, TimelineAction::Call);
        call.call = {info, "InfoPanelActive"};
        // Replaces the target that cue() has set with an empty one, so this fade fails when it
        // comes due, after the call has already shown the panel in frame 0.5 * 60 = 30.
        cue(1.0f, TimelineAction::Fade).target = host::ObjectRef();
    });
    f.set_active_at(0, "Root/Cues", true);
    f.run_through(120);
    EXPECT_EQ(f.switched_on("Root/Thing"), 30);
    ASSERT_EQ(f.errors().size(), 1u);
    EXPECT_NE(f.errors()[0].find("error: Root/Cues Timeline.Cue: missing reference"),
              std::string::npos)
        << f.errors()[0];
}

}  // namespace
