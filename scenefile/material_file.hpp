#pragma once
// Material files: a shader and its property values.

#include <string>
#include <vector>

#include "host/assets.hpp"
#include "scenefile/diagnostics.hpp"
#include "scenefile/json_text.hpp"

namespace scenefile {

// A material file's JSON; texture names are looked up in `textures`.
host::MaterialPtr read_material(JsonView j, const std::string& name, const std::string& file,
                                const host::AssetTable& textures,
                                const std::vector<std::string>& texture_names, Diagnostics& diags);

}  // namespace scenefile
