#pragma once
// Authored counters may sit at the top of their range: they wrap like the
// two's-complement machine the content was made for, never overflow.

#include <cstdint>

namespace host {

inline std::int32_t wrapping_increment(std::int32_t value) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value) + 1u);
}

}  // namespace host
