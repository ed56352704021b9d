#pragma once
// One scripted run, shared by `play`, `render` and `demo`: they differ only
// in the outputs they add and the clock they ask for.
//
// How a run goes: the command reads its script and content (run_inputs.hpp)
// and opens a ScriptedRun on the fixed clock of the script's fps. The run
// makes the runtime and installs the content into it; when a picture size
// is given it also makes the GL context and the renderer. A clip camera
// with its tracker may be attached: before each frame runs, the clip's
// picture for that frame goes to the renderer as the camera image and to
// the tracker feed, whose statuses reach the runtime first thing in the
// frame. play() hands the script to a SessionPlayer, which runs the frames.
//
// Who listens: after each frame is drawn every FrameOutput, in the order
// added, gets the picture (PNG files, MP4, contact sheet, thumbnails,
// progress line); an output that fails is dropped and its problem kept.
// The player's events (taps, scene switches, opened links) go to its
// PlayerEvents listeners (the narration, the contact sheet) as data, and
// the trace writer gets each frame's line.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/run/clip_camera.hpp"
#include "app/session/session_player.hpp"
#include "host/registry.hpp"
#include "host/runtime.hpp"
#include "render/frame_renderer.hpp"
#include "render/gl_context.hpp"
#include "render/picture_pool.hpp"
#include "render/png.hpp"
#include "scenefile/content.hpp"
#include "tracking/runtime_feed.hpp"
#include "tracking/tracker.hpp"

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

struct ScriptedRunSetup {
    const scenefile::Content& content;
    std::filesystem::path folder;
    const host::TypeRegistry& registry;
    int fps = 60;
    std::uint64_t seed = 1;
    bool log_to_stderr = false;
    // The picture's size; none: nothing is drawn (a headless play).
    std::optional<render::RenderOptions> picture = std::nullopt;
};

// What play() hands the player.
struct PlayerSetup {
    const SessionScript& script;
    std::string script_name;
    std::ostream& failures;
    TraceWriter* trace = nullptr;
    std::ostream* narration = nullptr;
    std::vector<Subject> values = {};
    std::vector<PlayerEvents*> listeners = {};
};

// Where a run's wall-clock time went, in seconds: reading the clip's
// pictures, the tracker, drawing (with the camera picture's upload and the
// read-back), the frame outputs (encoding and writing), and the rest of the
// run (the runtime's frames, the script).
struct StageTimes {
    double decode = 0.0, track = 0.0, render = 0.0, encode = 0.0, total = 0.0;
    double run() const { return total - decode - track - render - encode; }
};

// "error: the first scene of CONTENT did not load", for every command.
void say_first_scene_did_not_load(const std::filesystem::path& content, std::ostream& err);

class ScriptedRun {
public:
    // Null after printing why (no GL context) to `err`.
    static std::unique_ptr<ScriptedRun> open(const ScriptedRunSetup& setup, std::ostream& err);
    ~ScriptedRun();
    ScriptedRun(const ScriptedRun&) = delete;
    ScriptedRun& operator=(const ScriptedRun&) = delete;

    host::Runtime& runtime() { return *runtime_; }
    // The clip drives the camera image and the tracker from now on; both
    // outlive the run. `on_prepared(next_frame)` follows each preparation.
    void attach_camera(ClipCamera& camera, tracking::Tracker& tracker,
                       const std::filesystem::path& clip,
                       std::function<void(std::uint64_t)> on_prepared = {});
    void add_output(FrameOutput& output) { outputs_.push_back(&output); }

    // Plays the script to its end; nothing after printing that the first
    // scene did not load.
    std::optional<SessionPlayer::Result> play(PlayerSetup setup);
    // The first output's failure, empty when every frame was written.
    const std::string& output_problem() const { return output_problem_; }
    // Why the clip ended short of its count ("CLIP: clip frame N: ..."), empty
    // when it did not; and the clip frame the last drawn frame showed (-1: none).
    const std::string& clip_end() const { return clip_end_; }
    std::int64_t clip_frame_shown() const { return shown_; }
    const StageTimes& stage_times() const { return times_; }

private:
    ScriptedRun(const ScriptedRunSetup& setup, std::unique_ptr<render::GlContext> context);
    void draw();
    void prepare(double time);

    std::filesystem::path folder_;
    const host::TypeRegistry& registry_;
    std::unique_ptr<render::GlContext> context_;
    std::unique_ptr<host::Runtime> runtime_;
    std::unique_ptr<render::FrameRenderer> renderer_;
    render::PicturePool pictures_;
    std::shared_ptr<render::Picture> picture_;  // the frame's, taken from pictures_
    std::vector<FrameOutput*> outputs_;
    std::string output_problem_;
    ClipCamera* camera_ = nullptr;
    std::unique_ptr<tracking::RuntimeFeed> feed_;
    std::filesystem::path clip_;
    std::function<void(std::uint64_t)> on_prepared_;
    std::string clip_end_;
    std::int64_t shown_ = -1;
    cv::Mat rgb_;
    StageTimes times_;
};

}  // namespace app
