#pragma once
// `arprint demo`: the whole product on a recorded clip, headless.
//
//   clip frame → tracker → found/lost statuses into the runtime (only while
//   the AR camera's tracking behaviour is enabled and active) → the frame
//   runs (session taps, hooks, routines) → the renderer draws the clip
//   frame as the camera image, the presentations over it and the shell UI
//   on top → MP4, contact sheet, trace and report page (with a thumbnail of
//   the frame drawn at each of its marks, see report_thumbnails.hpp).
//
// Frame rule: runtime frame f, at time t on the fixed clock, shows clip
// frame i = floor(t × clip fps) (to a microsecond), and the tracker's
// statuses for clip frame i are delivered at the start of frame f, before
// any hook, so content shown on a found is on the very frame in which its
// picture was recognised. At 30 fps for both, frame f is clip frame f; at
// 60 fps each clip frame is shown twice and tracked once. Past the clip's
// end its last picture stays and the tracker is given nothing new, so the
// statuses stay as they were.
//
// Outputs in `out`: demo.mp4 (when ffmpeg is present), demo-contact.png,
// demo.trace.jsonl and demo.html. Exit code 0, or 1 when anything failed
// (an expectation, an input that could not happen, a file not written).

#include <filesystem>
#include <ostream>

#include "app/cli/command.hpp"
#include "host/registry.hpp"
#include "render/encoder_settings.hpp"

namespace app {

struct PipelineOptions {
    std::filesystem::path content;
    std::filesystem::path script;
    std::filesystem::path video;  // the camera clip
    std::filesystem::path out;    // folder for the outputs
    int width = 360;
    int height = 640;
    bool quiet = false;
    bool no_video = false;  // skip the MP4 (tests)
    render::EncoderSettings encoding;
};

int run_pipeline(const PipelineOptions& options, const host::TypeRegistry& registry,
                 std::ostream& out, std::ostream& err);

Command add_demo_command(CLI::App& cli, const host::TypeRegistry& registry);

}  // namespace app
