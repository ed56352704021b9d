#pragma once
// Output files are written beside their target under a name of their own
// and renamed into place at the end, so a failed run never leaves a partial
// file and no user file is ever truncated.

#include <filesystem>
#include <string>

#include "output/place.hpp"

namespace app {

// Creates a file that did not exist beside `target`
// ("<target>.partial-<random>", see output/atomic_file.hpp) and returns its
// descriptor, or -1 with errno set.
int create_temporary_beside(const std::filesystem::path& target, std::filesystem::path& chosen);

using output::errno_text;

}  // namespace app
