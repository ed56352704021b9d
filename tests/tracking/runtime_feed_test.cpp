// The tracker driving a runtime frame by frame: found and lost events, and
// the content they show, follow the picture in synthetic camera frames.

#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include "shell/app_fixture.hpp"
#include "targets/found_lost.hpp"
#include "tracking/runtime_feed.hpp"
#include "tracking/synth/sequence.hpp"

namespace {

using testing_support::AppFixture;
using namespace tracking;

// Records the frames in which its object's target raised found or lost.
class EventRecorder final : public host::Component {
public:
    std::vector<std::uint64_t> founds, losts;

private:
    void on_create() override {
        auto& t = object().require_component<host::ImageTarget>();
        found_ = t.found.subscribe(*this, "found",
                                   [this] { founds.push_back(runtime().clock().frame()); });
        lost_ =
            t.lost.subscribe(*this, "lost", [this] { losts.push_back(runtime().clock().frame()); });
    }
    host::Connection found_, lost_;
};

constexpr double kDt = 1.0 / 60.0;
const cv::Size kFrameSize(640, 480);

class RuntimeFeedTest : public ::testing::Test {
protected:
    RuntimeFeedTest()
        : picture(synth::make_picture({400, 300}, 3)),
          tracker({make_target("A", picture, 0.2f, {}, "picture A")}),
          feed(f.runtime, tracker),
          still(picture, synth::Condition::Static, 1, kFrameSize, 3),
          empty(synth::make_background(kFrameSize, 3)) {
        f.load([&](host::Scene& scene) {
            camera = &scene.create_root("ARCamera").add_component<host::TrackingBehaviour>();
            auto& target = scene.create_root("Target_A");
            target.add_component<host::ImageTarget>().targetName = "A";
            recorder = &target.add_component<EventRecorder>();
            target.create_child("Content", false);
            target.create_child("Info", false);
            auto& hint = scene.create_root("Scan");
            auto& reaction = target.add_component<targets::LostFound>();
            reaction.myObject = target.find("Content");
            reaction.myButtonInfo = target.find("Info");
            reaction.PanelInfo_SCAN = &hint;
        });
    }

    // Runs frames [from, to) with the picture in view or not.
    void frames(std::uint64_t from, std::uint64_t to, bool picture_in_view) {
        for (std::uint64_t k = from; k < to; ++k) {
            ASSERT_EQ(f.frame(), k == 0 ? 0u : k - 1);
            feed.submit(picture_in_view ? still.frame(0).image : empty, kDt);
            f.runtime.step();
        }
    }
    bool content() { return f.active("Target_A/Content"); }

    AppFixture f;
    cv::Mat picture;
    Tracker tracker;
    RuntimeFeed feed;
    synth::Sequence still;
    cv::Mat empty;
    host::TrackingBehaviour* camera = nullptr;
    EventRecorder* recorder = nullptr;
};

TEST_F(RuntimeFeedTest, FoundAndLostFollowThePictureToTheFrame) {
    frames(0, 10, false);
    EXPECT_EQ(recorder->losts, std::vector<std::uint64_t>{0});  // the first status, once
    EXPECT_FALSE(content());
    // Seen from frame 10; found after two located frames, in frame 11.
    frames(10, 11, true);
    EXPECT_TRUE(recorder->founds.empty());
    frames(11, 30, true);
    EXPECT_EQ(recorder->founds, std::vector<std::uint64_t>{11});
    EXPECT_TRUE(content());
    // Gone from frame 30; lost at the fourth miss, in frame 33.
    frames(30, 33, false);
    EXPECT_TRUE(content());
    frames(33, 40, false);
    EXPECT_EQ(recorder->losts, (std::vector<std::uint64_t>{0, 33}));
    EXPECT_FALSE(content());
    EXPECT_TRUE(f.errors().empty());
}

TEST_F(RuntimeFeedTest, NothingIsFoundWhileTrackingIsDisabled) {
    frames(0, 20, true);
    ASSERT_EQ(recorder->founds, std::vector<std::uint64_t>{1});
    camera->set_enabled(false);
    frames(20, 40, true);  // paused: lost at once, never found again
    // Frame 0 is the first status (located once, not yet found): lost.
    EXPECT_EQ(recorder->losts, (std::vector<std::uint64_t>{0, 20}));
    EXPECT_EQ(recorder->founds.size(), 1u);
    EXPECT_FALSE(content());
    camera->set_enabled(true);  // back: found again after two located frames
    frames(40, 45, true);
    EXPECT_EQ(recorder->founds, (std::vector<std::uint64_t>{1, 41}));
    EXPECT_TRUE(content());
}

TEST_F(RuntimeFeedTest, TheTargetObjectSitsWhereThePictureIsSeen) {
    camera->object().transform().local_position = {1.0f, 2.0f, 3.0f};
    frames(0, 5, true);
    // The picture fills half the frame's width through a 60 degree lens:
    // 0.2 m at 554.3 px focal length looks 320 px wide at 0.346 m.
    const host::Vec3 p = f.at("Target_A").transform().position();
    EXPECT_NEAR(p.x, 1.0f, 0.01f);
    EXPECT_NEAR(p.y, 2.0f, 0.01f);
    EXPECT_NEAR(p.z, 3.0f + 0.3464f, 0.01f);
    // Facing the camera: the picture's +y (its top edge) is the camera's up.
    const host::Vec3 up = f.at("Target_A").transform().up();
    EXPECT_GT(up.y, 0.99f);
}

TEST_F(RuntimeFeedTest, AnEmptyFrameIsLoggedAndFindsNothing) {
    for (std::uint64_t k = 0; k < 5; ++k) {
        feed.submit(cv::Mat(), kDt);
        f.runtime.step();
    }
    EXPECT_TRUE(recorder->founds.empty());
    ASSERT_FALSE(f.errors().empty());
    EXPECT_EQ(f.errors()[0], "error: tracking: empty frame");
}

}  // namespace
