#pragma once
// The readers of the individual asset files, for the content loader and the
// tools that read one file at a time.

#include "scenefile/builtin_meshes.hpp"
#include "scenefile/load_budget.hpp"
#include "scenefile/material_file.hpp"
#include "scenefile/mesh_file.hpp"
#include "scenefile/sound_file.hpp"
#include "scenefile/texture_file.hpp"
