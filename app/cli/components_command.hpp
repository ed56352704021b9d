#pragma once
// `arprint components`: every registered type with its fields, as a table
// or as JSON.

#include <ostream>

#include "app/cli/command.hpp"
#include "host/registry.hpp"

namespace app {

int run_components(const host::TypeRegistry& registry, bool json, std::ostream& out);

Command add_components_command(CLI::App& cli, const host::TypeRegistry& registry);

}  // namespace app
