#pragma once
// `arprint track`: runs the image-target tracker over a video or a folder of
// frames and prints what it saw, per frame and target.

#include <CLI/CLI.hpp>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/cli/command.hpp"

namespace app {

struct TargetFlag {
    std::string name;
    std::filesystem::path image;
    float width_m = 0.21f;  // an A4 sheet's width, when the flag gives none
};

struct TrackOptions {
    std::optional<std::filesystem::path> content;
    std::vector<TargetFlag> targets;
    std::optional<std::filesystem::path> video;
    std::optional<std::filesystem::path> images;
    std::optional<std::filesystem::path> calibration;
    std::optional<std::filesystem::path> show;
    // Where target features are cached between runs; none: no cache.
    std::optional<std::filesystem::path> cache;
    bool json = false;
};

// Reads "NAME=IMAGE[:WIDTH_M]"; throws CLI::ValidationError saying why not.
TargetFlag parse_target_flag(const std::string& text);

// Adds the subcommand and its flags, filling `options` as they parse.
CLI::App* add_track_command(CLI::App& cli, TrackOptions& options);

// The same, with options of its own, for the command line.
Command add_track_command(CLI::App& cli);

int run_track(const TrackOptions& options, std::ostream& out, std::ostream& err);

}  // namespace app
