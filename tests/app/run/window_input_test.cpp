// The window's events reach the runtime in the input phase of the next
// frame: a press clicks the button under the pointer, the pointer's
// movement while held on a drag surface is one drag per frame (summed), and
// Space is the held key. A reload moves the events to the new runtime.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/run/window_input.hpp"
#include "scenefile/probe.hpp"

namespace {

using Kind = render::WindowEvent::Kind;

render::WindowEvent pointer(Kind kind, float x, float y) {
    return {.kind = kind, .x = x, .y = y, .key = {}};
}
render::WindowEvent key(Kind kind, const char* name) {
    return {.kind = kind, .x = 0.0f, .y = 0.0f, .key = name};
}

// A 360x640 picture: the left half is a drag surface (with the probe that
// records its drags), the right half a button that pokes the probe. The
// button keeps to the safe area.
class WindowInputTest : public ::testing::Test {
protected:
    explicit WindowInputTest(const render::UiScreen& screen = {.size = {360.0f, 640.0f},
                                                               .reference = {720.0f, 1280.0f}})
        : input(screen) {
        runtime->scenes().set_build({{"main", [this](host::Scene& s) { build(s); }}});
        EXPECT_TRUE(runtime->begin(0));
        input.attach(*runtime);
    }
    ~WindowInputTest() override { input.detach_from(*runtime); }

    void build(host::Scene& s) {
        host::Object& canvas = s.create_root("Canvas");
        canvas.add_component<host::Canvas>();
        host::Object& pad = canvas.create_child("Pad");
        pad.rect() = {.size = {0.0f, 0.0f}, .anchor_min = {0.0f, 0.0f}, .anchor_max = {0.5f, 1.0f}};
        pad.add_component<host::DragSurface>();
        probe = &pad.add_component<probe::Probe>();
        host::Object& button = canvas.create_child("Button");
        button.rect() = {
            .size = {0.0f, 0.0f}, .anchor_min = {0.5f, 0.0f}, .anchor_max = {1.0f, 1.0f}};
        button.rect().in_safe_area = true;
        button.add_component<host::Button>().onClick.push_back({host::ComponentRef(probe), "Poke"});
    }

    std::unique_ptr<host::TypeRegistry> registry = probe::make_registry();
    std::unique_ptr<host::Runtime> runtime =
        std::make_unique<host::Runtime>(host::RuntimeOptions{1.0 / 10.0, 1, false, registry.get()});
    app::WindowInput input;
    probe::Probe* probe = nullptr;
};

TEST_F(WindowInputTest, APressClicksTheButtonUnderThePointerInTheNextFrame) {
    runtime->step();
    input.event(pointer(Kind::PointerDown, 270.0f, 320.0f));
    input.event(pointer(Kind::PointerUp, 270.0f, 320.0f));
    EXPECT_EQ(probe->hits, 0);  // not before the frame's input phase
    runtime->step();
    EXPECT_EQ(probe->hits, 1);
    EXPECT_TRUE(probe->drags.empty());
}

TEST_F(WindowInputTest, AHeldPointerDragsOncePerFrameWithWhatItMovedSince) {
    runtime->step();  // frame 0
    input.event(pointer(Kind::PointerDown, 90.0f, 320.0f));
    input.event(pointer(Kind::PointerMove, 100.0f, 330.0f));
    input.event(pointer(Kind::PointerMove, 110.0f, 335.0f));
    runtime->step();  // frame 1: the drag begins, with what the pointer moved
    runtime->step();  // frame 2: held still, no drag
    input.event(pointer(Kind::PointerMove, 110.0f, 300.0f));
    input.event(pointer(Kind::PointerUp, 110.0f, 300.0f));
    runtime->step();  // frame 3: the last move, then the drag ends
    input.event(pointer(Kind::PointerMove, 150.0f, 300.0f));
    runtime->step();  // frame 4: a move without the button is no drag
    EXPECT_EQ(probe->drag_frames, (std::vector<std::uint64_t>{1, 3}));
    EXPECT_EQ(probe->drags, (std::vector<host::Vec2>{{20.0f, 15.0f}, {0.0f, -35.0f}}));
    EXPECT_EQ(probe->hits, 0);
}

TEST_F(WindowInputTest, SpaceIsHeldFromTheNextFrameAndOTogglesTheOverlay) {
    input.event(key(Kind::KeyDown, "space"));
    EXPECT_FALSE(runtime->input().held("space"));
    runtime->step();
    EXPECT_TRUE(runtime->input().held("space"));
    input.event(key(Kind::KeyUp, "space"));
    runtime->step();
    EXPECT_FALSE(runtime->input().held("space"));

    EXPECT_TRUE(input.overlay());
    input.event(key(Kind::KeyDown, "o"));
    input.event(key(Kind::KeyUp, "o"));
    EXPECT_FALSE(input.overlay());
}

// Events queued for the old content are dropped with it, not replayed on
// the new one, and the old runtime hears nothing more.
TEST_F(WindowInputTest, AReloadTakesTheEventsToTheNewRuntime) {
    runtime->step();
    input.event(pointer(Kind::PointerDown, 270.0f, 320.0f));
    probe::Probe* old_probe = probe;
    auto reloaded =
        std::make_unique<host::Runtime>(host::RuntimeOptions{1.0 / 10.0, 1, false, registry.get()});
    reloaded->scenes().set_build({{"main", [this](host::Scene& s) { build(s); }}});
    ASSERT_TRUE(reloaded->begin(0));
    input.attach(*reloaded);
    runtime->step();
    reloaded->step();
    EXPECT_EQ(old_probe->hits, 0);
    EXPECT_EQ(probe->hits, 0);
    input.event(pointer(Kind::PointerDown, 270.0f, 320.0f));
    reloaded->step();
    EXPECT_EQ(probe->hits, 1);
    input.detach_from(*reloaded);  // before it goes
}

// `run --safe-area`: the press is tested against the rects as drawn with
// the insets, so the status bar's strip over the button is no button.
class SafeAreaInputTest : public WindowInputTest {
protected:
    SafeAreaInputTest()
        : WindowInputTest({.size = {360.0f, 640.0f},
                           .reference = {720.0f, 1280.0f},
                           .safe = {.left = 0.0f, .top = 100.0f, .right = 0.0f, .bottom = 0.0f}}) {}
};

TEST_F(SafeAreaInputTest, APressInTheTopInsetMissesTheButtonBelowIt) {
    runtime->step();
    input.event(pointer(Kind::PointerDown, 270.0f, 600.0f));  // 40 px from the top
    runtime->step();
    EXPECT_EQ(probe->hits, 0);
    input.event(pointer(Kind::PointerDown, 270.0f, 530.0f));  // just below the inset
    runtime->step();
    EXPECT_EQ(probe->hits, 1);
}

}  // namespace
