#pragma once
// The parser's own words for a first word that names no subcommand ("A
// subcommand is required") hide the typo; this names it and the nearest
// subcommand instead.

#include <CLI/CLI.hpp>
#include <string>

namespace app {

// "error: unknown subcommand \"fly\", did you mean \"play\"?" (the hint only
// when one is close), or "" when the first argument is a subcommand, a flag
// or missing.
std::string unknown_subcommand(CLI::App& cli, int argc, const char* const* argv);

}  // namespace app
