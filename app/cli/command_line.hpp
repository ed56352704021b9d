#pragma once
// The command line of either part of arprint (handed_on.hpp): the parse of
// `argv` into one of `commands`, with the exit codes of command.hpp.

#include <CLI/CLI.hpp>
#include <vector>

#include "app/cli/command.hpp"

namespace app {

// What `arprint --help` says first.
inline constexpr const char* kAbout = "arprint: augmented-reality companion for printed pictures";

// Parses `argv` with `cli` and runs the command it chose; the exit code.
int run_command_line(CLI::App& cli, const std::vector<Command>& commands, int argc, char** argv);

}  // namespace app
