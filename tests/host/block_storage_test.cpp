#include "host/detail/block_storage.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace {

using host::detail::BlockStorage;

// Requests of every kind a scene makes: tiny, exactly aligned, filling most
// of a block, and larger than the largest block, in a mixed order.
TEST(BlockStorage, GivesAlignedRegionsThatNeverOverlapWhateverTheirSizes) {
    BlockStorage storage;
    const std::vector<std::size_t> sizes = {1,     15, 16,  17, 4000,  3000, 200000,
                                            64000, 8,  100, 1,  70000, 5000};
    std::vector<std::pair<unsigned char*, std::size_t>> regions;
    for (std::size_t i = 0; i < 40; ++i) {
        for (const std::size_t size : sizes) {
            auto* at = static_cast<unsigned char*>(storage.take(size));
            ASSERT_EQ(reinterpret_cast<std::uintptr_t>(at) % BlockStorage::kAlignment, 0u) << size;
            std::memset(at, static_cast<int>(regions.size() % 251), size);
            regions.emplace_back(at, size);
        }
    }
    // Every region still holds what was written to it: none was given twice.
    for (std::size_t r = 0; r < regions.size(); ++r) {
        const auto [at, size] = regions[r];
        const auto expected = static_cast<unsigned char>(r % 251);
        EXPECT_TRUE(std::all_of(at, at + size, [&](unsigned char b) { return b == expected; }))
            << "region " << r << " of " << size << " bytes";
    }
}

}  // namespace
