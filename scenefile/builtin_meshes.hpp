#pragma once
// The meshes every content has without a file.

#include <string_view>
#include <vector>

#include "host/assets.hpp"

namespace scenefile {

// "builtin:quad" and "builtin:cube"; no mesh file may take a name with this prefix.
inline constexpr std::string_view kBuiltinPrefix = "builtin:";
std::vector<host::MeshPtr> builtin_meshes();

}  // namespace scenefile
