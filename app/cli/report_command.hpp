#pragma once
// `arprint report`: writes the report page of a trace written earlier by
// `play --trace`.

#include <filesystem>
#include <ostream>

#include "app/cli/command.hpp"

namespace app {

int run_report(const std::filesystem::path& trace, const std::filesystem::path& page,
               std::ostream& out, std::ostream& err);

Command add_report_command(CLI::App& cli);

}  // namespace app
