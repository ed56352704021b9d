#pragma once
// Materials whose shader nobody provides: content without a `shaders/`
// folder, naming a shader the renderer has no built-in of. Such a material
// is drawn magenta; each is a warning on its "shader". (Content with a
// shaders folder has every material's shader read, compiled and linked by
// the renderer's own check, which reports a missing file as an error.)

#include <string>
#include <vector>

#include "scenefile/content.hpp"
#include "scenefile/diagnostics.hpp"

namespace scenefile {

void check_shaders_provided(const Content& content, const std::vector<std::string>& builtin,
                            Diagnostics& diags);

}  // namespace scenefile
