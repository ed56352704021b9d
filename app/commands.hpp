#pragma once
// The subcommands of `arprint`. Each returns the process exit code:
// 0 ok, 1 a check or expectation failed, 2 a usage error.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>

#include "host/registry.hpp"

namespace app {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// Every registered type with its description, fields, operations and
// events: as a wrapped table, as JSON, or as the Markdown of
// docs/components.md.
enum class ComponentsFormat { Table, Json, Markdown };
int run_components(const host::TypeRegistry& registry, ComponentsFormat format, std::ostream& out);

// Reads a content folder and reports every problem; with `werror` a
// warning fails the check like an error.
int run_check(const std::filesystem::path& content, const host::TypeRegistry& registry, bool werror,
              std::ostream& out, std::ostream& err);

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

// Runs a content folder headless under a session script.
int run_play(const PlayOptions& options, const host::TypeRegistry& registry, std::ostream& out,
             std::ostream& err);

// Writes the report page of a trace written earlier by `play --trace`.
int run_report(const std::filesystem::path& trace, const std::filesystem::path& page,
               std::ostream& out, std::ostream& err);

}  // namespace app
