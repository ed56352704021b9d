// The scripted run calls its drawing around every frame on the fixed clock:
// prepare(0) before the first frame, then per frame draw() and prepare() for
// the next frame's time; the outputs get each drawn picture in order, and an
// output that fails is dropped with its problem kept. Without a script (the
// window) the run is begun and stepped by its caller on the real clock.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/run/all_components.hpp"
#include "app/run/scripted_run.hpp"
#include "app/session/session_script.hpp"

namespace {

namespace fs = std::filesystem;

const fs::path kContent = fs::path(ARPRINT_SOURCE_DIR) / "tests/sessions/format/content";

// Notes each call as "prepare T" or "draw F@T", with the clock's frame and
// time; draws a picture only when `pictures` is set.
class NotingDrawing final : public app::FrameDrawing {
public:
    NotingDrawing(host::Runtime& runtime, std::vector<std::string>& notes, bool pictures)
        : runtime_(runtime), notes_(notes), pictures_(pictures) {}
    void prepare(double time, app::StageTimes&) override {
        notes_.push_back("prepare " + std::to_string(time));
    }
    std::shared_ptr<const render::Picture> draw(app::StageTimes&) override {
        const host::Clock& clock = runtime_.clock();
        notes_.push_back("draw " + std::to_string(clock.frame()) + "@" +
                         std::to_string(clock.unscaled_time()));
        return pictures_ ? picture_ : nullptr;
    }

private:
    host::Runtime& runtime_;
    std::vector<std::string>& notes_;
    bool pictures_;
    std::shared_ptr<const render::Picture> picture_ =
        std::make_shared<const render::Picture>(render::Picture{1, 1, {0, 0, 0, 255}});
};

constexpr std::uint64_t kNever = ~std::uint64_t{0};

// Notes "out F" per frame, and fails at frame `fails_at`.
class NotingOutput final : public app::FrameOutput {
public:
    NotingOutput(std::vector<std::string>& notes, std::uint64_t fails_at)
        : notes_(notes), fails_at_(fails_at) {}
    bool frame_drawn(const app::DrawnFrame& frame, std::string& problem) override {
        if (frame.frame == fails_at_) {
            problem = "frame " + std::to_string(frame.frame) + " not written";
            return false;
        }
        notes_.push_back("out " + std::to_string(frame.frame));
        return true;
    }

private:
    std::vector<std::string>& notes_;
    std::uint64_t fails_at_;
};

class ScriptedRunTest : public ::testing::Test {
protected:
    ScriptedRunTest() {
        app::register_all_components(registry);
        scenefile::Diagnostics diags;
        content = scenefile::read_content(kContent, diags);
        parsed = app::parse_session_script("fps 10\nend 0.2\n");
    }
    // Plays the script; the notes of what was called, in order.
    std::vector<std::string> play(bool drawing, bool pictures, std::uint64_t fails_at = kNever) {
        app::ScriptedRun run({.content = *content,
                              .folder = kContent,
                              .registry = registry,
                              .fps = 10,
                              .aspect = 0.5f});
        std::vector<std::string> notes;
        NotingDrawing drawn(run.runtime(), notes, pictures);
        NotingOutput failing(notes, fails_at), after(notes, kNever);
        if (drawing) run.set_drawing(drawn);
        run.add_output(failing);
        run.add_output(after);
        std::ostringstream failures;
        const auto result =
            run.play({.script = parsed.script, .script_name = "s.session", .failures = failures});
        EXPECT_TRUE(result.has_value()) << failures.str();
        problem = run.output_problem();
        return notes;
    }

    host::TypeRegistry registry;
    std::unique_ptr<scenefile::Content> content;
    app::ScriptParse parsed;
    std::string problem;
};

TEST_F(ScriptedRunTest, PreparesEachFrameAtItsTimeAndDrawsAfterIt) {
    const std::vector<std::string> expected = {
        "prepare 0.000000", "draw 0@0.000000", "out 0", "out 0",
        "prepare 0.100000", "draw 1@0.100000", "out 1", "out 1",
        "prepare 0.200000", "draw 2@0.200000", "out 2", "out 2",
        "prepare 0.300000"};
    EXPECT_EQ(play(true, true), expected);
    EXPECT_EQ(problem, "");
}

TEST_F(ScriptedRunTest, AFailedOutputIsDroppedAndTheOthersGoOn) {
    const std::vector<std::string> expected = {
        "prepare 0.000000", "draw 0@0.000000", "out 0",           "out 0",
        "prepare 0.100000", "draw 1@0.100000", "out 1",           "prepare 0.200000",
        "draw 2@0.200000",  "out 2",           "prepare 0.300000"};
    EXPECT_EQ(play(true, true, 1), expected);
    EXPECT_EQ(problem, "frame 1 not written");
}

TEST_F(ScriptedRunTest, NoPictureOrNoDrawingReachesNoOutput) {
    const std::vector<std::string> without_pictures = {
        "prepare 0.000000", "draw 0@0.000000", "prepare 0.100000", "draw 1@0.100000",
        "prepare 0.200000", "draw 2@0.200000", "prepare 0.300000"};
    EXPECT_EQ(play(true, false), without_pictures);
    EXPECT_EQ(play(false, false), std::vector<std::string>{});
}

// Notes the clock at each draw and the time of each prepare; each draw takes
// at least 40 ms, longer than any fixed step the run would otherwise take
// (1/60 s by default), as a slow display's swap would.
class SlowDrawing final : public app::FrameDrawing {
public:
    explicit SlowDrawing(host::Runtime& runtime) : runtime_(runtime) {}
    void prepare(double time, app::StageTimes&) override { prepared.push_back(time); }
    std::shared_ptr<const render::Picture> draw(app::StageTimes&) override {
        drawn.push_back(runtime_.clock().unscaled_time());
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        return nullptr;
    }
    std::vector<double> prepared, drawn;

private:
    host::Runtime& runtime_;
};

// A frame's time is when it runs: each is at least the 40 ms the frame before
// took to draw after it, and the next frame's picture is prepared for a
// time after the frame just drawn (the last frame's length on).
TEST_F(ScriptedRunTest, OnTheRealClockAFrameIsTimedWhenItRuns) {
    app::ScriptedRun run({.content = *content,
                          .folder = kContent,
                          .registry = registry,
                          .aspect = 0.5f,
                          .real_clock = true});
    SlowDrawing drawing(run.runtime());
    run.set_drawing(drawing);
    std::ostringstream err;
    ASSERT_TRUE(run.begin(err)) << err.str();
    for (int i = 0; i < 4; ++i)
        run.step();
    ASSERT_EQ(drawing.drawn.size(), 4u);
    ASSERT_EQ(drawing.prepared.size(), 5u);
    EXPECT_EQ(drawing.prepared[0], 0.0);
    EXPECT_EQ(drawing.drawn[0], 0.0);
    for (std::size_t k = 1; k < drawing.drawn.size(); ++k) {
        EXPECT_GE(drawing.drawn[k] - drawing.drawn[k - 1], 0.04) << k;
        EXPECT_GT(drawing.prepared[k + 1], drawing.drawn[k]) << k;
    }
}

TEST_F(ScriptedRunTest, BeginSaysWhenTheFirstSceneDidNotLoad) {
    content->scenes.clear();
    app::ScriptedRun run({.content = *content, .folder = kContent, .registry = registry});
    std::ostringstream err;
    EXPECT_FALSE(run.begin(err));
    EXPECT_EQ(err.str(), "error: the first scene of " + kContent.string() + " did not load\n");
}

}  // namespace
