// What the player tells its listeners: every listener hears the same story
// and record in the order it happens, one that fails stops the run, and the
// last scene's teardown is narrated but in no frame's record.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "app/session/player_events.hpp"
#include "app/session/session_player.hpp"
#include "host/object.hpp"
#include "scenefile/probe.hpp"
#include "support/session_play.hpp"

namespace {

using probe::Probe;

// Each hook heard, as one line: "3 event click Button", "url ...", "end 3".
class Heard final : public app::PlayerEvents {
public:
    void event(std::uint64_t frame, double, const std::string& text) override {
        lines.push_back(std::to_string(frame) + " event " + text);
    }
    void frame_event(std::string_view text) override { add("frame_event", text); }
    void log_line(std::string_view text, bool error) override {
        add(error ? "error" : "log", text);
    }
    void url(std::string_view url) override { add("url", url); }
    void expectation(int line, std::string_view expect, std::string_view seen) override {
        add("expectation",
            std::to_string(line) + " " + std::string(expect) + " saw [" + std::string(seen) + "]");
    }
    void refused_input(int line, std::string_view text) override {
        add("refused", std::to_string(line) + " " + std::string(text));
    }
    void end_frame(std::uint64_t frame, double, int scene) override {
        lines.push_back("end " + std::to_string(frame) + " scene " + std::to_string(scene));
        frames_ended = frame + 1;
    }
    void object_activated(const host::Object& o) override { add("activated", o.name()); }
    bool failed() const override { return fail_after > 0 && frames_ended >= fail_after; }

    std::vector<std::string> lines;
    std::uint64_t frames_ended = 0;
    std::uint64_t fail_after = 0;  // frames ended before it fails; 0: never

private:
    void add(const std::string& hook, std::string_view text) {
        lines.push_back(hook + " " + std::string(text));
    }
};

// Opens a link as it is switched off, which the last scene's teardown does.
class Farewell final : public host::Component {
    void on_disable() override { runtime().open_url("https://example.com/bye"); }
};

class Listeners : public testing_support::SessionPlay {
protected:
    // Plays `text` with `heard` listening on a scene of a pressable
    // "Button" bound to the Probe on "Pad", and a Farewell on "Door".
    void play(const std::string& text, std::vector<Heard*> heard) {
        load_script(text);
        runtime.scenes().set_build({{"main", [](host::Scene& s) {
                                         host::Object& pad = s.create_root("Pad");
                                         auto& p = pad.add_component<Probe>();
                                         p.target = host::ObjectRef(&pad);
                                         auto& button =
                                             s.create_root("Button").add_component<host::Button>();
                                         button.onClick.push_back({host::ComponentRef(&p), "Poke"});
                                         s.create_root("Door").add_component<Farewell>();
                                     }}});
        std::ostringstream failures;
        app::SessionPlayer player(runtime, *registry, script, "s.session", failures);
        for (Heard* h : heard)
            player.add_listener(*h);
        result = player.run();
        player.end(result);
    }
};

// The lines heard in `frame`: after the end of the frame before, up to its own end.
std::vector<std::string> frame_lines(const Heard& heard, std::uint64_t frame) {
    auto from = heard.lines.begin();
    if (frame > 0)
        from = std::find(from, heard.lines.end(), "end " + std::to_string(frame - 1) + " scene 0");
    if (from != heard.lines.end() && frame > 0) ++from;
    auto to = std::find(from, heard.lines.end(), "end " + std::to_string(frame) + " scene 0");
    if (to != heard.lines.end()) ++to;
    return {from, to};
}

TEST_F(Listeners, EachHearsTheSameStoryAndRecordInTheOrderItHappens) {
    Heard first, second;
    play("at 0.1 click Button\nat 0.1 expect field Pad#Probe.hits == 2\nend 0.2\n",
         {&first, &second});
    EXPECT_EQ(first.lines, second.lines);
    // The runtime's own events come through the player too.
    EXPECT_EQ(frame_lines(first, 0), (std::vector<std::string>{
                                         "activated Pad",
                                         "activated Button",
                                         "activated Door",
                                         "0 event scene 0 is running",
                                         "end 0 scene 0",
                                     }));
    EXPECT_EQ(frame_lines(first, 1), (std::vector<std::string>{
                                         "1 event click Button",
                                         "frame_event click Button",
                                         "expectation 2 field Pad#Probe.hits == 2 saw [1]",
                                         "end 1 scene 0",
                                     }));
}

TEST_F(Listeners, OneThatFailsStopsTheRunAfterTheFrameItFailedIn) {
    Heard failing, other;
    failing.fail_after = 2;
    play("end 1\n", {&other, &failing});
    EXPECT_EQ(result.frames, 2u);
    EXPECT_EQ(other.frames_ended, 2u);
}

TEST_F(Listeners, TheLastScenesTeardownIsNarratedButInNoFramesRecord) {
    Heard heard;
    play("end 0.1\n", {&heard});
    ASSERT_GE(heard.lines.size(), 2u);
    EXPECT_EQ(heard.lines[heard.lines.size() - 2], "end 1 scene 0");
    EXPECT_EQ(heard.lines.back(), "1 event open https://example.com/bye");
}

}  // namespace
