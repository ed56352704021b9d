#include "host/detail/block_storage.hpp"

#include <algorithm>
#include <cstring>
#include <new>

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

namespace {

constexpr std::size_t kPrefix = BlockStorage::kAlignment;

}  // namespace

void* BlockStorage::allocate(BlockStorage* storage, std::size_t bytes) {
    void* block =
        storage != nullptr ? storage->take(bytes + kPrefix) : ::operator new(bytes + kPrefix);
    const unsigned char in_storage = storage != nullptr ? 1 : 0;
    std::memcpy(block, &in_storage, sizeof in_storage);
    return static_cast<std::byte*>(block) + kPrefix;
}

void BlockStorage::release(void* at) noexcept {
    if (at == nullptr) return;
    std::byte* block = static_cast<std::byte*>(at) - kPrefix;
    unsigned char in_storage;
    std::memcpy(&in_storage, block, sizeof in_storage);
    if (in_storage == 0) ::operator delete(block);
}

}  // namespace host::detail
