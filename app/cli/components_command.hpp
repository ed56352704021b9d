#pragma once
// `arprint components`: every registered type with its description, fields,
// operations and events: as a wrapped table, as JSON, or as the Markdown of
// docs/components.md.

#include <ostream>

#include "app/cli/command.hpp"
#include "host/registry.hpp"

namespace app {

enum class ComponentsFormat { Table, Json, Markdown };
int run_components(const host::TypeRegistry& registry, ComponentsFormat format, std::ostream& out);

Command add_components_command(CLI::App& cli, const host::TypeRegistry& registry);

}  // namespace app
