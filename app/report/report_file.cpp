/*
 * Hands a page's text to the atomic file writer, viewing its characters as raw bytes in place,
 * without a copy.
 */
#include "app/report/report_file.hpp"

#include <cstdint>
#include <span>

#include "output/atomic_file.hpp"

namespace app {

bool write_file_atomically(const std::filesystem::path& target, std::string_view bytes,
                           std::string& problem) {
    const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                             bytes.size());
    return output::write_file(target, data, problem);
}

}  // namespace app
