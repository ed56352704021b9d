#pragma once
// `arprint play`: runs a content folder headless under a session script.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>

#include "app/cli/command.hpp"
#include "host/registry.hpp"

namespace app {

struct PlayOptions {
    std::filesystem::path content;
    std::filesystem::path script;
    std::optional<std::filesystem::path> trace;
    std::optional<int> fps;
    std::optional<std::uint64_t> seed;
    bool quiet = false;
    // Also print each scripted event, scene switch and opened link.
    bool narrate = false;
    // Fail a run that logs an error no `expect errors` line accounted for.
    bool strict = false;
    // A file of values to record in each trace line (needs `trace`).
    std::optional<std::filesystem::path> trace_values;
    // The run's report page (see docs/run-report.md), written even when
    // expectations fail.
    std::optional<std::filesystem::path> report;
};

int run_play(const PlayOptions& options, const host::TypeRegistry& registry, std::ostream& out,
             std::ostream& err);

Command add_play_command(CLI::App& cli, const host::TypeRegistry& registry);

}  // namespace app
