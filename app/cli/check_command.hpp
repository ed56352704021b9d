#pragma once
// `arprint check`: reads a content folder and reports every problem; with
// `werror` a warning fails the check like an error.

#include <filesystem>
#include <ostream>

#include "app/cli/command.hpp"
#include "host/registry.hpp"

namespace app {

int run_check(const std::filesystem::path& content, const host::TypeRegistry& registry, bool werror,
              std::ostream& out, std::ostream& err);

Command add_check_command(CLI::App& cli, const host::TypeRegistry& registry);

}  // namespace app
