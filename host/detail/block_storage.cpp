#include "host/detail/block_storage.hpp"

#include <algorithm>

namespace host::detail {

void* BlockStorage::take(std::size_t bytes) {
    bytes = (bytes + kAlignment - 1) / kAlignment * kAlignment;
    if (blocks_.empty() || used_ + bytes > block_bytes_) {
        const std::size_t next = blocks_.empty() ? kFirstBlock : block_bytes_ * 2;
        block_bytes_ = std::max(std::min(next, kLargestBlock), bytes);
        // new[] of bytes is aligned for any fundamental type.
        blocks_.push_back(std::make_unique_for_overwrite<std::byte[]>(block_bytes_));
        used_ = 0;
    }
    void* at = blocks_.back().get() + used_;
    used_ += bytes;
    return at;
}

}  // namespace host::detail
