#pragma once
// Output pages are written to a new file of their own beside the target and
// renamed into place only when complete (output/atomic_file.hpp), so a
// failed write never leaves a partial page nor touches an existing one, and
// a FIFO or device at the target is never replaced.

#include <filesystem>
#include <string>
#include <string_view>

namespace app {

// Writes `bytes` to `target` by way of a temporary file and a rename; false
// with `problem` naming the file and why.
bool write_file_atomically(const std::filesystem::path& target, std::string_view bytes,
                           std::string& problem);

}  // namespace app
