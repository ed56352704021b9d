#pragma once
// `arprint schema [--kind scene|prefab|material|build]` prints the JSON
// Schema of one kind of content file (default: scene); `--out DIR` writes
// all four instead (DIR/scene.schema.json, ...). See docs/authoring.md for
// hooking them into an editor.

#include "app/cli/command.hpp"
#include "host/registry.hpp"

namespace app {

Command add_schema_command(CLI::App& cli, const host::TypeRegistry& registry);

}  // namespace app
