#pragma once
// Texts are stored as UTF-8; behaviours that count letters count UTF-16
// code units, so these helpers measure and cut UTF-8 strings in those units.

#include <cstddef>
#include <string>
#include <string_view>

namespace host {

// Number of UTF-16 code units the text takes (invalid bytes count as one each).
std::size_t utf16_length(std::string_view utf8);
// The first `units` UTF-16 code units of the text, as UTF-8. A cut inside a
// surrogate pair keeps the whole character out.
std::string utf16_prefix(std::string_view utf8, std::size_t units);

}  // namespace host
