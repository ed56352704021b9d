#pragma once
// The build's shared assets: every texture, mesh, material and sound in the asset
// folders, loaded once before the first scene.

#include <string>
#include <string_view>
#include <vector>

#include "host/assets.hpp"
#include "scenefile/build_file.hpp"
#include "scenefile/content_root.hpp"
#include "scenefile/diagnostics.hpp"

namespace scenefile {

struct Assets {
    host::AssetTable table;
    // Names by kind, sorted, for suggestions and listings.
    std::vector<std::string> textures;
    std::vector<std::string> meshes;
    std::vector<std::string> materials;
    std::vector<std::string> sounds;
};

Assets load_assets(const ContentRoot& root, const BuildSpec& build, Diagnostics& diags);

std::vector<std::string_view> name_views(const std::vector<std::string>& names);

}  // namespace scenefile
