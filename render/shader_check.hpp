#pragma once
// What `arprint check` asks of the renderer: every material's shader is
// read, compiled and linked in a headless context; a shader that fails is
// an error on its file with the GL log; an authored material property its
// shader does not use is a warning (a run ignores it). Without a GL context
// the shaders are not checked, and a warning says why; content without a
// shaders folder is not checked at all.

#include "scenefile/content.hpp"
#include "scenefile/diagnostics.hpp"

namespace render {

void check_shaders(const scenefile::Content& content, scenefile::Diagnostics& diags);

}  // namespace render
