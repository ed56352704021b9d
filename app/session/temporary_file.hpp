#pragma once
// Output files are written beside their target under a name of their own
// and renamed into place at the end, so a failed run never leaves a partial
// file and no user file is ever truncated.

#include <filesystem>
#include <string>

namespace app {

// Creates a file that did not exist beside `target` ("<target>.partial-<pid>[-n]")
// and returns its descriptor, or -1 with errno set. The pid keeps concurrent
// runs apart; the counter steps past stale leftovers.
int create_temporary_beside(const std::filesystem::path& target, std::filesystem::path& chosen);

// strerror's text for `error`, thread-safely.
std::string errno_text(int error);

}  // namespace app
