#pragma once
// Built-in material shaders for the names the demo's materials use
// ("unlit/texture", "unlit/color", "dissolve", "transparent/fade"): a
// package that has no shader of such a name (no .vert and no .frag of it)
// draws with the built-in one. The sources are the demo's own shader files,
// compiled into the binary.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "render/shader_library.hpp"

namespace render {

// Every built-in shader file by its path below shaders/ ("unlit/color.frag").
const std::map<std::string_view, std::string_view>& builtin_material_shader_files();

// The names that have a built-in ("dissolve", "unlit/color", ...), sorted.
std::vector<std::string> builtin_material_shader_names();

// The built-in sources of `name`, named "built-in shaders/<name>.vert" and
// ".frag" in messages; nothing when no built-in has that name.
std::optional<ShaderSources> builtin_material_shader(std::string_view name);

}  // namespace render
