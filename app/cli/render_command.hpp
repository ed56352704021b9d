#pragma once
// `arprint render`: plays a session like `play` and writes every frame as a
// PNG (frame_000000.png, ...) and, with --video, an MP4 through ffmpeg.
// With --report PAGE it also writes the run's trace (OUT/trace.jsonl) and
// its report page, with a thumbnail of the frame drawn at each mark (see
// report_thumbnails.hpp); the page goes where play's --report may put one.

#include <filesystem>
#include <optional>
#include <ostream>

#include "host/registry.hpp"

namespace app {

struct RenderOptions {
    std::filesystem::path content;
    std::filesystem::path script;
    std::filesystem::path out;
    std::optional<std::filesystem::path> video;
    std::optional<std::filesystem::path> report;
    int width = 720;
    int height = 1280;
    bool quiet = false;
};

// "720x1280" → 720, 1280; false with `problem` set (1..8192 each way).
bool parse_size(std::string_view text, int& width, int& height, std::string& problem);

int run_render(const RenderOptions& options, const host::TypeRegistry& registry, std::ostream& out,
               std::ostream& err);

}  // namespace app
