#pragma once
// The command line of either part of arprint (handed_on.hpp): the parse of
// `argv` into one of its commands, with the exit codes of command.hpp.

#include <CLI/CLI.hpp>
#include <functional>
#include <vector>

#include "app/cli/command.hpp"
#include "host/registry.hpp"

namespace app {

// Adds a part's commands to the parser, in the order its help lists them.
using AddCommands =
    std::function<std::vector<Command>(CLI::App& cli, const host::TypeRegistry& registry)>;

// Parses `argv` into one of the commands `add` makes and runs it, with
// every component type registered; the exit code.
int run_command_line(const AddCommands& add, int argc, char** argv);

}  // namespace app
