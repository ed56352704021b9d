#pragma once
// `arprint render`: plays a session like `play` and writes every frame as a
// PNG (frame_000000.png, ...) and, with --mp4, an MP4 through ffmpeg.
// With --report PAGE it also writes the run's trace (OUT/trace.jsonl) and
// its report page, with a thumbnail of the frame drawn at each mark (see
// report_thumbnails.hpp); the page goes where play's --report may put one.
// --frames A..B and --every N choose the frames written (frame_selection.hpp).
// --preview TARGET replaces the script with a target found on frame 0 on a
// virtual print of its picture (preview_render.hpp).

#include <filesystem>
#include <optional>
#include <ostream>

#include "app/cli/command.hpp"
#include "app/cli/frame_selection.hpp"
#include "app/cli/preview_render.hpp"
#include "host/registry.hpp"
#include "render/encoder_settings.hpp"
#include "render/ui_layout.hpp"

namespace app {

struct RenderOptions {
    std::filesystem::path content;
    std::filesystem::path script;
    std::filesystem::path out;
    std::optional<std::filesystem::path> video;
    std::optional<std::filesystem::path> report;
    int width = 720;
    int height = 1280;
    render::SafeInsets safe_area;  // of the picture; UI marked safeArea keeps clear of them
    bool quiet = false;
    render::EncoderSettings encoding;
    FrameSelection frames;  // the frames written as PNG and to the video
    // Instead of the script: the target's content on a virtual print.
    std::optional<PreviewOptions> preview;
};

int run_render(const RenderOptions& options, const host::TypeRegistry& registry, std::ostream& out,
               std::ostream& err);

Command add_render_command(CLI::App& cli, const host::TypeRegistry& registry);

}  // namespace app
