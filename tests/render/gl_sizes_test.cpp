/*
 * Checks that the conversions from std::size_t to OpenGL's signed size types keep each value that
 * fits, up to the exact limit, and throw std::length_error one step beyond it.
 */
#include "render/gl_sizes.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

// The largest element count a GLsizei holds, widened so that adding 1 does not overflow.
constexpr auto kMaxCount = static_cast<std::size_t>(std::numeric_limits<GLsizei>::max());

TEST(GlSizes, PassesEveryCountGlCanHoldUnchanged) {
    EXPECT_EQ(render::gl_count(0), 0);
    EXPECT_EQ(render::gl_count(kMaxCount), std::numeric_limits<GLsizei>::max());
    // Byte sizes use the wider GLsizeiptr, so a value gl_count refuses still passes here. Below,
    // three 4-byte elements make 12 bytes.
    EXPECT_EQ(render::gl_bytes(kMaxCount + 1), static_cast<GLsizeiptr>(kMaxCount) + 1);
    EXPECT_EQ(render::gl_bytes_of(std::vector<std::uint32_t>(3)), 12);
}

// A count past GLsizei would wrap negative; it is refused, not passed on.
TEST(GlSizes, RefusesACountPastWhatGlHolds) {
    EXPECT_THROW(render::gl_count(kMaxCount + 1), std::length_error);
    EXPECT_THROW(render::gl_bytes(std::numeric_limits<std::size_t>::max()), std::length_error);
}

}  // namespace
