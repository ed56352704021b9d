#pragma once
// A subcommand of `arprint`: its file adds it and its flags to the parser,
// and `run` does its work once the command line chose it. Each run returns
// the process exit code: 0 ok, 1 a check or expectation failed, 2 a usage
// error.

#include <CLI/CLI.hpp>
#include <functional>
#include <ostream>

namespace app {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

struct Command {
    CLI::App* subcommand = nullptr;
    std::function<int(std::ostream& out, std::ostream& err)> run;
};

}  // namespace app
