// The scripted run calls its drawing around every frame on the fixed clock:
// prepare(0) before the first frame, then per frame draw() and prepare() for
// the next frame's time; the outputs get each drawn picture in order, and an
// output that fails is dropped with its problem kept.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/run/all_components.hpp"
#include "app/run/scripted_run.hpp"
#include "app/session/session_script.hpp"

namespace {

namespace fs = std::filesystem;

const fs::path kContent =
    fs::path(__FILE__).parent_path().parent_path().parent_path() / "sessions/format/content";

// Notes each call as "prepare T" or "draw F@T", with the clock's frame and
// time; draws a picture only when `pictures` is set.
class NotingDrawing final : public app::FrameDrawing {
public:
    NotingDrawing(host::Runtime& runtime, std::vector<std::string>& notes, bool pictures)
        : runtime_(runtime), notes_(notes), pictures_(pictures) {}
    void prepare(double time, app::StageTimes&) override {
        notes_.push_back("prepare " + std::to_string(time));
    }
    const render::Picture* draw(app::StageTimes&) override {
        const host::Clock& clock = runtime_.clock();
        notes_.push_back("draw " + std::to_string(clock.frame()) + "@" +
                         std::to_string(clock.unscaled_time()));
        return pictures_ ? &picture_ : nullptr;
    }

private:
    host::Runtime& runtime_;
    std::vector<std::string>& notes_;
    bool pictures_;
    render::Picture picture_{1, 1, {0, 0, 0, 255}};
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

}  // namespace
