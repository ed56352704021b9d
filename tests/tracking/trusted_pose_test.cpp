// Only trusted quads place content, and content is not drawn while its
// target is found but untrusted: the quads of the demo clip's Target_A as
// its picture leaves the view (camera frames 852-857), and a synthetic
// picture that leaves the camera in the runtime.

#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include "shell/app_fixture.hpp"
#include "tracking/pose_gate.hpp"
#include "tracking/runtime_feed.hpp"
#include "tracking/synth/sequence.hpp"

namespace {

using namespace tracking;

TargetResult found_at(const Quad& q) {
    TargetResult r;
    r.state = TargetState::Found;
    r.located = true;
    r.corners = q;
    r.pose = Pose{};
    return r;
}

TEST(PoseGate, APictureLeavingTheViewStopsPlacingAtItsFirstImplausibleQuad) {
    // clang-format off
    const struct { int frame; Quad quad; bool trusted; } demo[] = {
        {852, {{{-47.68f, 240.84f}, {151.01f, 259.05f}, {128.24f, 471.17f}, {-86.12f, 449.76f}}}, true},
        {853, {{{-65.82f, 263.72f}, {132.13f, 280.04f}, {107.82f, 497.88f}, {-101.17f, 470.83f}}}, true},
        {854, {{{-90.41f, 280.65f}, {109.88f, 308.47f}, {87.35f, 521.9f}, {-136.6f, 499.45f}}}, true},
        // shape jumps by a quarter of a side in one frame
        {855, {{{-155.58f, 259.3f}, {84.23f, 347.12f}, {66.19f, 544.22f}, {-279.6f, 567.5f}}}, false},
        // close to 855, but 15 % a frame from 854, the last trusted one
        {856, {{{-202.25f, 250.43f}, {68.76f, 363.6f}, {44.02f, 570.02f}, {-299.08f, 583.91f}}}, false},
        // sides 2.7:1
        {857, {{{-341.79f, 155.56f}, {48.83f, 388.87f}, {23.4f, 594.39f}, {-549.59f, 677.42f}}}, false},
    };
    // clang-format on
    PoseGate gate;
    for (const auto& f : demo)
        EXPECT_EQ(gate.admit(found_at(f.quad), 12), f.trusted) << "frame " << f.frame;
    TargetResult missed;
    missed.state = TargetState::Found;
    EXPECT_FALSE(gate.admit(missed, 12));  // not located: nothing to place
    // Lost, then found again: the first quad of the new find has nothing to
    // jump from, so 855's quad, plausible on its own, is trusted then.
    EXPECT_FALSE(gate.admit(TargetResult{}, 12));
    EXPECT_TRUE(gate.admit(found_at(demo[3].quad), 12));
}

TEST(PoseGate, QuadsNoPictureCanMakeAreNeverTrusted) {
    const Quad square{{{100, 100}, {300, 100}, {300, 300}, {100, 300}}};
    // clang-format off
    const struct { const char* name; Quad quad; } cases[] = {
        {"bow tie", {{{100, 100}, {300, 300}, {300, 100}, {100, 300}}}},
        {"mirrored", {{{100, 100}, {100, 300}, {300, 300}, {300, 100}}}},
        {"not convex", {{{100, 100}, {300, 100}, {150, 150}, {100, 300}}}},
        {"no area", {{{100, 100}, {300, 100}, {500, 100}, {200, 100.5f}}}},
        {"one side a third of the other", {{{100, 100}, {300, 100}, {233, 300}, {167, 300}}}},
        {"not finite", {{{NAN, 100}, {300, 100}, {300, 300}, {100, 300}}}},
    };
    // clang-format on
    EXPECT_TRUE(plausible_quad(square, 12));
    for (const auto& c : cases) {
        EXPECT_FALSE(plausible_quad(c.quad, 12)) << c.name;
        PoseGate gate;
        EXPECT_FALSE(gate.admit(found_at(c.quad), 12)) << c.name;
    }
    // A steady drift and a turn of a few degrees a frame are real motion.
    PoseGate gate;
    for (int k = 0; k < 20; ++k) {
        const float a = 0.05f * static_cast<float>(k), c = std::cos(a), s = std::sin(a);
        Quad q;
        for (std::size_t i = 0; i < 4; ++i) {
            const cv::Point2f d = square[i] - cv::Point2f(200, 200);
            q[i] = cv::Point2f(200 + 7.0f * static_cast<float>(k), 200) +
                   cv::Point2f(c * d.x - s * d.y, s * d.x + c * d.y);
        }
        EXPECT_TRUE(gate.admit(found_at(q), 12)) << k;
    }
}

// The runtime's side: a picture seen, then gone from the camera for the
// frames before its lost; the target's content stays active (its hooks and
// routines go on) but is not drawn, and stays where it was last trusted.
TEST(TrustedPose, ContentIsNotDrawnWhileItsFoundTargetIsNotLocated) {
    testing_support::AppFixture f;
    const cv::Mat picture = synth::make_picture({400, 300}, 3);
    Tracker tracker({make_target("A", picture, 0.2f, {}, "picture A")});
    RuntimeFeed feed(f.runtime, tracker);
    const synth::Sequence still(picture, synth::Condition::Static, 1, {640, 480}, 3);
    const cv::Mat empty = synth::make_background({640, 480}, 3);
    f.load([&](host::Scene& scene) {
        scene.create_root("ARCamera").add_component<host::TrackingBehaviour>();
        auto& target = scene.create_root("Target_A");
        target.add_component<host::ImageTarget>().targetName = "A";
        target.create_child("Content", true);
    });
    std::vector<bool> hidden;
    for (int k = 0; k < 16; ++k) {
        feed.submit(k < 8 ? still.frame(0).image : empty, 1.0 / 60);
        f.runtime.step();
        hidden.push_back(host::hidden_by_tracking(f.at("Target_A/Content")));
    }
    // Found in step 1; the picture is gone from step 8, lost in step 11
    // (the fourth miss): hidden in between, drawn again once lost (its
    // found/lost reaction decides then whether it shows).
    const std::vector<bool> expected{false, false, false, false, false, false, false, false,
                                     true,  true,  true,  false, false, false, false, false};
    EXPECT_EQ(hidden, expected);
    EXPECT_NEAR(f.at("Target_A").transform().position().z, 0.3464f, 0.01f);
    EXPECT_TRUE(f.errors().empty());
}

}  // namespace
