#include "host/utf16.hpp"

namespace host {

namespace {

// Length in bytes of the UTF-8 sequence starting at `i`, and how many UTF-16
// units it stands for. Malformed bytes are taken one at a time, one unit each.
struct Sequence {
    std::size_t bytes;
    std::size_t units;
};

Sequence sequence_at(std::string_view s, std::size_t i) {
    const auto lead = static_cast<unsigned char>(s[i]);
    std::size_t len = lead < 0x80           ? 1
                      : (lead >> 5) == 0x6  ? 2
                      : (lead >> 4) == 0xE  ? 3
                      : (lead >> 3) == 0x1E ? 4
                                            : 0;
    if (len == 0 || i + len > s.size()) return {1, 1};
    for (std::size_t k = 1; k < len; ++k) {
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return {1, 1};
    }
    return {len, len == 4 ? 2u : 1u};
}

}  // namespace

std::size_t utf16_length(std::string_view utf8) {
    std::size_t units = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        const Sequence q = sequence_at(utf8, i);
        units += q.units;
        i += q.bytes;
    }
    return units;
}

std::string utf16_prefix(std::string_view utf8, std::size_t units) {
    std::size_t i = 0;
    std::size_t taken = 0;
    while (i < utf8.size()) {
        const Sequence q = sequence_at(utf8, i);
        if (taken + q.units > units) break;
        taken += q.units;
        i += q.bytes;
    }
    return std::string(utf8.substr(0, i));
}

}  // namespace host
