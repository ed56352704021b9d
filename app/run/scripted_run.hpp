#pragma once
// One scripted run, shared by `play`, `render`, `demo` and the `run`
// window: they differ only in the outputs they add and the clock they ask
// for.
//
// How a run goes: the command reads its script and content (run_inputs.hpp)
// and opens a ScriptedRun on the fixed clock of the script's fps. The run
// makes the runtime and installs the content into it. The run itself draws
// nothing and links no GL, video or tracking: a command that wants
// pictures attaches a FrameDrawing (gl_drawing.hpp has the GL renderer
// with its clip camera and tracker), which the run calls around each frame:
// prepare(0) before the first, and after each frame draw() and then
// prepare() for the next frame's time. play() hands the script to a
// SessionPlayer, which runs the frames.
//
// The window has no script: it asks for the real clock (a frame's time is
// when it runs, paced by the display) and runs the frames itself, begin()
// and then step() for each, while its window is open. Its drawing shows
// each frame in the window, and prepares the next frame's camera picture
// for the time the frame before took (the display's pace), since on the
// real clock the next frame's time is known only when it runs.
//
// Who listens: after each frame is drawn every FrameOutput, in the order
// added, gets the picture (PNG files, MP4, contact sheet, thumbnails,
// progress line); an output that fails is dropped and its problem kept.
// The player's events (taps, scene switches, opened links, and each
// frame's record) go to its PlayerEvents listeners as data: the trace, the
// narration, the contact sheet.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/session/session_player.hpp"
#include "host/registry.hpp"
#include "host/runtime.hpp"
#include "render/picture.hpp"
#include "scenefile/content.hpp"

namespace app {

struct DrawnFrame {
    std::uint64_t frame = 0;
    double time = 0.0;  // unscaled
    const render::Picture& picture;
    // The same picture, for an output that keeps it past the frame (the PNG
    // worker, the video pipe): no frame is drawn into it while it is held.
    std::shared_ptr<const render::Picture> shared;
};

class FrameOutput {
public:
    virtual ~FrameOutput() = default;
    // False with `problem` set when the frame could not be written.
    virtual bool frame_drawn(const DrawnFrame& frame, std::string& problem) = 0;
};

// Where a run's wall-clock time went, in seconds: reading the clip's
// pictures, the tracker, drawing (with the camera picture's upload and the
// read-back), the frame outputs (encoding and writing), and the rest of the
// run (the runtime's frames, the script).
struct StageTimes {
    double decode = 0.0, track = 0.0, render = 0.0, encode = 0.0, total = 0.0;
    double run() const { return total - decode - track - render - encode; }
};

// What draws a run's frames, called by the run on its own thread. It adds
// the time it spends to its stages of `times`.
class FrameDrawing {
public:
    virtual ~FrameDrawing() = default;
    // Before the frame at `time` (unscaled seconds) runs.
    virtual void prepare(double time, StageTimes& times) = 0;
    // After a frame ran: its picture for the outputs, or null for none. The
    // outputs may keep it; it is never drawn into again while they do.
    virtual std::shared_ptr<const render::Picture> draw(StageTimes& times) = 0;
};

struct ScriptedRunSetup {
    const scenefile::Content& content;
    std::filesystem::path folder;
    const host::TypeRegistry& registry;
    int fps = 60;
    std::uint64_t seed = 1;
    bool log_to_stderr = false;
    // The drawn picture's width over height; none: nothing is drawn (a
    // headless play), and cameras keep their authored aspect.
    std::optional<float> aspect = std::nullopt;
    // A frame's time is when it runs (the window); `fps` is then unused.
    bool real_clock = false;
};

// What play() hands the player.
struct PlayerSetup {
    const SessionScript& script;
    std::string script_name;
    std::ostream& failures;
    std::vector<Subject> values = {};  // read at each frame's end for the listeners
    std::vector<PlayerEvents*> listeners = {};
    int first_scene = 0;  // the build index the run starts in
};

// "error: the first scene of CONTENT did not load", for every command.
void say_first_scene_did_not_load(const std::filesystem::path& content, std::ostream& err);

class ScriptedRun {
public:
    explicit ScriptedRun(const ScriptedRunSetup& setup);
    ~ScriptedRun();
    ScriptedRun(const ScriptedRun&) = delete;
    ScriptedRun& operator=(const ScriptedRun&) = delete;

    host::Runtime& runtime() { return *runtime_; }
    // Draws the frames from the next play() on; it outlives that play().
    void set_drawing(FrameDrawing& drawing) { drawing_ = &drawing; }
    void add_output(FrameOutput& output) { outputs_.push_back(&output); }

    // Plays the script to its end; nothing after printing that the first
    // scene did not load.
    std::optional<SessionPlayer::Result> play(PlayerSetup setup);
    // Without a script: loads the first scene, false after printing to
    // `err` that it did not load; then step() runs one frame at a time, and
    // the scene is unloaded (its hooks run) when the run goes.
    bool begin(std::ostream& err);
    void step() { runtime_->step(); }
    // When the next frame is expected to run, in unscaled seconds: one step
    // on; on the real clock, as long as the last frame took.
    double next_frame_time() const;
    // The first output's failure, empty when every frame was written.
    const std::string& output_problem() const { return output_problem_; }
    const StageTimes& stage_times() const { return times_; }

private:
    void hook_drawing();
    void draw();
    void hand_on(std::shared_ptr<const render::Picture> picture);

    std::filesystem::path folder_;
    const host::TypeRegistry& registry_;
    std::unique_ptr<host::Runtime> runtime_;
    FrameDrawing* drawing_ = nullptr;
    std::vector<FrameOutput*> outputs_;
    std::string output_problem_;
    StageTimes times_;
    bool begun_ = false;  // by begin(): the scene is unloaded at the end
};

}  // namespace app
