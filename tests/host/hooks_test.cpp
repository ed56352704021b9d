#include <gtest/gtest.h>

#include "support/runtime_fixture.hpp"

namespace {

using testing_support::RuntimeFixture;

// Records every hook into a shared journal as "<name>.<hook>".
struct Journal {
    std::vector<std::string> lines;
    void add(const std::string& s) { lines.push_back(s); }
    std::vector<std::string> take() { return std::exchange(lines, {}); }
};

class Recorder : public host::Component {
public:
    Recorder(Journal& j, std::string name) : journal(j), label(std::move(name)) {}
    Journal& journal;
    std::string label;
    std::function<void(Recorder&)> on_enable_extra;
    std::function<void(Recorder&)> on_disable_extra;
    std::function<void(Recorder&)> update_extra;

private:
    void on_create() override { journal.add(label + ".create"); }
    void on_enable() override {
        journal.add(label + ".enable");
        if (on_enable_extra) on_enable_extra(*this);
    }
    void start() override { journal.add(label + ".start"); }
    void update() override {
        journal.add(label + ".update");
        if (update_extra) update_extra(*this);
    }
    void on_disable() override {
        journal.add(label + ".disable");
        if (on_disable_extra) on_disable_extra(*this);
    }
    void on_destroy() override { journal.add(label + ".destroy"); }
};

TEST(Hooks, SceneLoadRunsCreateEnableThenStartBeforeFirstUpdate) {
    Journal j;  // outlives the runtime, whose teardown still writes to it
    RuntimeFixture f;
    f.load([&](host::Scene& s) {
        auto& a = s.create_root("A");
        a.add_component<Recorder>(j, "a");
        a.create_child("B").add_component<Recorder>(j, "b");
        s.create_root("Off", false).add_component<Recorder>(j, "off");
    });
    EXPECT_EQ(j.take(), (std::vector<std::string>{"a.create", "a.enable", "b.create", "b.enable"}));
    f.frames(1);
    EXPECT_EQ(j.take(), (std::vector<std::string>{"a.start", "b.start", "a.update", "b.update"}));
}

TEST(Hooks, SubtreeActivatedMidFrameStartsBeforeAnyOfItsUpdates) {
    Journal j;  // outlives the runtime, whose teardown still writes to it
    RuntimeFixture f;
    f.load([&](host::Scene& s) {
        auto& root = s.create_root("Root");
        auto& trigger = root.add_component<Recorder>(j, "trigger");
        auto& panel = root.create_child("Panel", false);
        panel.add_component<Recorder>(j, "p");
        panel.create_child("Child").add_component<Recorder>(j, "c");
        trigger.update_extra = [&panel](Recorder&) { panel.set_active(true); };
    });
    j.take();
    f.frames(1);
    // Activated during the every-frame pass: hooks at once, start next frame.
    EXPECT_EQ(j.take(), (std::vector<std::string>{"trigger.start", "trigger.update", "p.create",
                                                  "p.enable", "c.create", "c.enable"}));
    f.frames(1);
    EXPECT_EQ(j.take(), (std::vector<std::string>{"p.start", "c.start", "trigger.update",
                                                  "p.update", "c.update"}));
}

TEST(Hooks, ActivatingAnActiveObjectRunsNothing) {
    Journal j;  // outlives the runtime, whose teardown still writes to it
    RuntimeFixture f;
    f.load([&](host::Scene& s) { s.create_root("A").add_component<Recorder>(j, "a"); });
    j.take();
    f.at("A").set_active(true);
    f.scene().find("A")->set_active(true);
    EXPECT_TRUE(j.take().empty());
}

TEST(Hooks, DeactivationHookReactivatingItsObjectEndsActive) {
    Journal j;  // outlives the runtime, whose teardown still writes to it
    RuntimeFixture f;
    f.load([&](host::Scene& s) {
        auto& parent = s.create_root("P");
        auto& child = parent.create_child("C");
        auto& rec = child.add_component<Recorder>(j, "c");
        child.add_component<Recorder>(j, "c2");
        rec.on_disable_extra = [&parent](Recorder& self) {
            self.on_disable_extra = nullptr;  // once
            parent.set_active(true);
        };
    });
    f.frames(1);
    j.take();
    f.at("P").set_active(false);
    EXPECT_TRUE(f.at("P").active_in_hierarchy());
    EXPECT_TRUE(f.at("P/C").active_in_hierarchy());
    // c went down and came back; c2 never saw a change.
    EXPECT_EQ(j.take(), (std::vector<std::string>{"c.disable", "c.enable"}));
}

TEST(Hooks, DeferredDestroyEmptiesRefsAtOnceAndRunsHooksAtFrameEnd) {
    Journal j;  // outlives the runtime, whose teardown still writes to it
    RuntimeFixture f;
    f.load([&](host::Scene& s) { s.create_root("A").add_component<Recorder>(j, "a"); });
    f.frames(1);
    j.take();
    host::ObjectRef ref(&f.at("A"));
    f.at("A").destroy();
    EXPECT_FALSE(ref);
    EXPECT_THROW((void)ref->name(), host::MissingReference);
    EXPECT_TRUE(j.take().empty());
    f.frames(1);
    EXPECT_EQ(j.take(), (std::vector<std::string>{"a.disable", "a.destroy"}));
    EXPECT_EQ(f.scene().find("A"), nullptr);
}

TEST(Hooks, UnloadDeactivatesTheWholeSceneBeforeDestroyingAnyOfIt) {
    // A deactivation hook that restores an object elsewhere in the scene, as
    // the toggles and swaps do, finds it still there when the scene goes.
    Journal j;  // outlives the runtime, whose teardown still writes to it
    RuntimeFixture f;
    const auto build = [&](host::Scene& s) {
        auto& a = s.create_root("A");
        auto& rec = a.add_component<Recorder>(j, "a");
        auto& other = s.create_root("B");
        other.add_component<Recorder>(j, "b");
        auto& hidden = other.create_child("Hidden", false);
        host::ObjectRef restore(&hidden);
        restore.set_field_name("ObjMe");
        rec.on_disable_extra = [restore](Recorder&) { restore->set_active(true); };
    };
    f.load(build, {build});
    f.frames(1);
    j.take();
    f.runtime.scenes().load(1);
    f.frames(1);
    EXPECT_TRUE(f.errors().empty());
    // After the frame's updates, every deactivation first, then every
    // destruction; the object shown by a hook on the way out runs no hooks,
    // as its scene is going. The incoming scene follows.
    const std::vector<std::string> switching{"a.update",  "b.update",  "a.disable", "b.disable",
                                             "a.destroy", "b.destroy", "a.create"};
    std::vector<std::string> lines = j.take();
    lines.resize(switching.size());
    EXPECT_EQ(lines, switching);
}

TEST(Hooks, TeardownHooksOfADestroyedObjectReachWhatIsBelowIt) {
    // Empty for everyone else from the destroy call on, the subtree is
    // reachable from its own hooks while they run, and empty again after.
    Journal j;  // outlives the runtime, whose teardown still writes to it
    RuntimeFixture f;
    host::ObjectRef kept;
    f.load([&](host::Scene& s) {
        auto& doomed = s.create_root("Doomed");
        auto& rec = doomed.create_child("C").add_component<Recorder>(j, "c");
        host::ObjectRef frame(&doomed.create_child("Frame"));
        frame.set_field_name("Ramka");
        rec.on_disable_extra = [frame, &kept](Recorder&) {
            frame->set_active(false);
            kept = frame;
        };
    });
    f.frames(1);
    host::ObjectRef frame(f.scene().find("Doomed/Frame"));
    f.at("Doomed").destroy();
    EXPECT_FALSE(frame);
    f.frames(1);
    EXPECT_TRUE(f.errors().empty());
    EXPECT_TRUE(kept.was_set());
    EXPECT_FALSE(kept);
}

TEST(Hooks, FailureMidHookKeepsWhatWasDoneAndIsLogged) {
    Journal j;  // outlives the runtime, whose teardown still writes to it
    RuntimeFixture f;
    host::ObjectRef unset;
    unset.set_field_name("Panel");
    f.load([&](host::Scene& s) {
        auto& a = s.create_root("A");
        auto& rec = a.add_component<Recorder>(j, "a");
        a.create_child("Shown", false);
        rec.update_extra = [&](Recorder& self) {
            self.object().find("Shown")->set_active(true);
            unset->set_active(false);
            j.add("not reached");
        };
    });
    f.frames(2);
    EXPECT_TRUE(f.at("A/Shown").active());
    EXPECT_EQ(std::count(j.lines.begin(), j.lines.end(), "not reached"), 0);
    ASSERT_EQ(f.errors().size(), 2u);
    EXPECT_EQ(f.errors()[0], "error: A Recorder.update: missing reference 'Panel': not set");
}

}  // namespace
