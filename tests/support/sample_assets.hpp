#pragma once
// A fixed asset table for loading scenes without a content folder: the
// material "Blue", the texture "logo" and the built-in meshes. Shared by the
// loader tests, the scene fuzz target and the loader benchmark.

#include <memory>

#include "scenefile/asset_files.hpp"
#include "scenefile/assets.hpp"

namespace testing_support {

inline scenefile::Assets sample_assets() {
    scenefile::Assets a;
    auto logo = std::make_shared<host::Texture>();
    logo->name = "logo";
    a.table.add(logo);
    a.textures.push_back("logo");
    a.table.add(std::make_shared<host::Material>("Blue", "unlit/color"));
    a.materials.push_back("Blue");
    for (host::MeshPtr m : scenefile::builtin_meshes()) {
        a.meshes.push_back(m->name);
        a.table.add(std::move(m));
    }
    return a;
}

}  // namespace testing_support
