#pragma once
// The one generation-checked id shape, for objects, components (Handle) and
// routines (RoutineId). An id names a slot and the generation the slot had
// when the id was made; freeing the slot moves its generation on with
// next_generation(), so every id of the old generation reads as gone at
// once. Generation 0 never names anything: it is the empty id, and the
// wrap-around skips it (after 2^32 - 1 reuses of one slot the count starts
// again at 1).

#include <cstdint>

namespace host {

template <class Tag>
struct GenerationalId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;  // 0: names nothing

    // Slot index in the low half, generation in the high half.
    constexpr std::uint64_t id() const {
        return (std::uint64_t{generation} << 32) | std::uint64_t{index};
    }
    constexpr explicit operator bool() const { return generation != 0; }
    constexpr bool operator==(const GenerationalId&) const = default;

    static constexpr std::uint32_t first_generation = 1;
    static constexpr std::uint32_t next_generation(std::uint32_t g) {
        return g == UINT32_MAX ? first_generation : g + 1;
    }
};

// Distinct tags keep an object's handle from passing for a routine's id.
using Handle = GenerationalId<struct HandleTag>;
using RoutineId = GenerationalId<struct RoutineTag>;

}  // namespace host
