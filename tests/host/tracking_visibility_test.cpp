// Which objects the renderer leaves out while a found target's pose is in
// doubt: the nearest ancestor whose first ImageTarget is tracked decides,
// resolved afresh each frame, so objects made, poses doubted and tracking
// paused mid-run count from the next frame drawn.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/ar.hpp"
#include "support/runtime_fixture.hpp"

namespace {

// Outer (target "O") holds Inner (target "I"), each with content below;
// Twin carries two targets, the first "U" (never in view), then "T".
struct Targets {
    testing_support::RuntimeFixture f;
    Targets() {
        f.load([](host::Scene& scene) {
            scene.create_root("ARCamera").add_component<host::TrackingBehaviour>();
            auto& outer = scene.create_root("Outer");
            outer.add_component<host::ImageTarget>().targetName = "O";
            outer.create_child("Content").create_child("Deep", false);
            auto& inner = outer.create_child("Inner");
            inner.add_component<host::ImageTarget>().targetName = "I";
            inner.create_child("Content");
            auto& twin = scene.create_root("Twin");
            twin.add_component<host::ImageTarget>().targetName = "U";
            twin.add_component<host::ImageTarget>().targetName = "T";
            twin.create_child("Content");
            scene.create_root("Backdrop");
        });
    }
    // The objects hidden this frame, by the per-frame resolver; each answer
    // also checked against the per-object one.
    std::vector<std::string> hidden() {
        const host::TrackingVisibility visibility(f.scene());
        std::vector<std::string> out;
        for (const char* path : {"Outer", "Outer/Content", "Outer/Content/Deep", "Outer/Inner",
                                 "Outer/Inner/Content", "Twin", "Twin/Content", "Backdrop"}) {
            const bool hidden = visibility.hidden(f.at(path));
            EXPECT_EQ(hidden, host::hidden_by_tracking(f.at(path))) << path;
            if (hidden) out.emplace_back(path);
        }
        return out;
    }
};

using Paths = std::vector<std::string>;

TEST(TrackingVisibility, TheNearestTrackedTargetDecidesForItsSubtree) {
    struct Case {
        const char* name;
        std::vector<std::string> in_view, untrusted;
        Paths hidden;
    };
    // clang-format off
    const Case cases[] = {
        {.name = "all trusted", .in_view = {"O", "I", "T"}, .untrusted = {}, .hidden = {}},
        {.name = "outer in doubt, inner trusted", .in_view = {"O", "I"}, .untrusted = {"O"},
         .hidden = {"Outer", "Outer/Content", "Outer/Content/Deep"}},
        {.name = "inner in doubt", .in_view = {"O", "I"}, .untrusted = {"I"},
         .hidden = {"Outer/Inner", "Outer/Inner/Content"}},
        {.name = "inner in doubt, outer lost", .in_view = {"I"}, .untrusted = {"I", "O"},
         .hidden = {"Outer/Inner", "Outer/Inner/Content"}},
        {.name = "outer in doubt, inner lost", .in_view = {"O"}, .untrusted = {"O"},
         .hidden = {"Outer", "Outer/Content", "Outer/Content/Deep", "Outer/Inner",
                    "Outer/Inner/Content"}},
        {.name = "untracked doubt hides nothing", .in_view = {}, .untrusted = {"O", "I", "T"},
         .hidden = {}},
        // A lookup finds the first target, which is not tracked: the second
        // does not decide.
        {.name = "second of two targets", .in_view = {"T"}, .untrusted = {"T"}, .hidden = {}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Targets t;
        host::ArSession& ar = t.f.runtime.ar();
        for (const std::string& name : c.in_view)
            ar.set_in_view(name, true);
        for (const std::string& name : c.untrusted)
            ar.set_pose_trusted(name, false);
        t.f.frames(1);
        EXPECT_EQ(t.hidden(), c.hidden);
    }
}

TEST(TrackingVisibility, ChangesMidRunCountFromTheNextFrame) {
    Targets t;
    host::ArSession& ar = t.f.runtime.ar();
    ar.set_in_view("O", true);
    ar.set_in_view("I", true);
    t.f.frames(1);
    EXPECT_EQ(t.hidden(), Paths{});
    ar.set_pose_trusted("O", false);
    EXPECT_EQ(t.hidden(), (Paths{"Outer", "Outer/Content", "Outer/Content/Deep"}));
    // An object made below a doubted target is hidden at once.
    t.f.at("Outer/Content").create_child("Late");
    EXPECT_TRUE(host::TrackingVisibility(t.f.scene()).hidden(t.f.at("Outer/Content/Late")));
    // A disabled target keeps the status it had (the session no longer
    // updates it), so it still decides for its subtree.
    t.f.at("Outer/Inner").get_component<host::ImageTarget>()->set_enabled(false);
    ar.set_pose_trusted("O", true);
    ar.set_pose_trusted("I", false);
    t.f.frames(1);
    EXPECT_EQ(t.hidden(), (Paths{"Outer/Inner", "Outer/Inner/Content"}));
    // Enabled again, and tracking paused: every target is lost, nothing is
    // hidden.
    t.f.at("Outer/Inner").get_component<host::ImageTarget>()->set_enabled(true);
    t.f.at("ARCamera").get_component<host::TrackingBehaviour>()->set_enabled(false);
    t.f.frames(1);
    EXPECT_EQ(t.hidden(), Paths{});
    EXPECT_TRUE(t.f.errors().empty());
}

}  // namespace
