/*
 * Pins down the generational ids: handles and routine ids share one layout and wrap rule but do
 * not convert into each other, and a slot in the handle table changes generation on reuse, so an
 * old handle cannot reach the new holder.
 */
#include <gtest/gtest.h>

#include <type_traits>

#include "host/host.hpp"

namespace {

// One shape for every id, but an object's handle never passes for a routine's.
static_assert(!std::is_convertible_v<host::Handle, host::RoutineId>);
static_assert(!std::is_convertible_v<host::RoutineId, host::Handle>);
static_assert(sizeof(host::Handle) == 8 && sizeof(host::RoutineId) == 8);

TEST(GenerationalId, OneWrapRuleSkipsTheEmptyGeneration) {
    // clang-format off
    struct Case { std::uint32_t from, to; };
    // A plain increment of 0xFFFFFFFF would give 0, the generation of an empty id, so the step
    // after it goes to 1.
    for (const Case c : {Case{.from = 1, .to = 2}, Case{.from = 0xFFFFFFFEu, .to = 0xFFFFFFFFu},
                         Case{.from = 0xFFFFFFFFu, .to = 1}}) {
        EXPECT_EQ(host::Handle::next_generation(c.from), c.to) << c.from;
        EXPECT_EQ(host::RoutineId::next_generation(c.from), c.to) << c.from;
    }
    // clang-format on
    EXPECT_FALSE(host::Handle{});
    EXPECT_FALSE(host::RoutineId{});
    EXPECT_TRUE((host::Handle{7, 1}));
    // Index in the low 32 bits, generation in the high 32: 3 * 2^32 + 7 = 12884901895.
    EXPECT_EQ((host::Handle{7, 3}.id()), (std::uint64_t{3} << 32) | 7u);
}

TEST(GenerationalId, AReleasedSlotIsReusedUnderTheNextGeneration) {
    host::HandleTable table;
    int a = 0, b = 0;
    const host::Handle first = table.acquire(&a);
    table.release(first);
    const host::Handle second = table.acquire(&b);
    EXPECT_EQ(second.index, first.index);
    EXPECT_EQ(second.generation, host::Handle::next_generation(first.generation));
    EXPECT_FALSE(table.alive(first));
    EXPECT_EQ(table.get(second), &b);
    table.release(first);  // a stale release leaves the new holder alone
    EXPECT_EQ(table.get(second), &b);
}

}  // namespace
