#pragma once
// Where a path lands on the file system, in the form the output rule
// compares, and what kind of thing is already there.

#include <filesystem>
#include <string>

namespace output {

// The entry a rename onto `path` would replace: its folder resolved through
// realpath (symlinks and `..`), as far as the folder exists, plus the last
// name as written. "out/" and "out" name the same place.
std::filesystem::path place_of(const std::filesystem::path& path);

// "" when `path` names nothing or a regular file (a folder, with `folder`);
// otherwise "expected …, found a FIFO" and the like. A symlink is judged by
// what it points at.
std::string kind_problem(const std::filesystem::path& path, bool folder);

// "" when `folder` is an existing folder this process may create files in,
// otherwise what is wrong with it.
std::string folder_problem(const std::filesystem::path& folder);

// strerror's text for `error`, thread-safely.
std::string errno_text(int error);

}  // namespace output
