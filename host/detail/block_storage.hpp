#pragma once
// Memory for the objects a scene builds while it loads: taken one after
// another from blocks the storage owns, so that a scene's objects lie
// together (however scattered the heap is) and cost no allocation each,
// and all given back at once when the storage goes, with its scene.

#include <cstddef>
#include <memory>
#include <vector>

namespace host::detail {

class BlockStorage {
public:
    BlockStorage() = default;
    BlockStorage(const BlockStorage&) = delete;
    BlockStorage& operator=(const BlockStorage&) = delete;

    static constexpr std::size_t kAlignment = alignof(std::max_align_t);

    // `bytes` aligned to kAlignment, valid while the storage lives.
    void* take(std::size_t bytes);

    // For classes whose instances may lie in a storage or on the heap: a
    // prefix says which (`storage` null: the heap), so that `release`
    // gives back only what the heap gave.
    static void* allocate(BlockStorage* storage, std::size_t bytes);
    static void release(void* block) noexcept;

private:
    // Blocks grow from the first to the largest, so a scene of a few
    // objects takes little and a large one few blocks.
    static constexpr std::size_t kFirstBlock = 4096;
    static constexpr std::size_t kLargestBlock = 64 * 1024;

    std::vector<std::unique_ptr<std::byte[]>> blocks_;
    std::size_t block_bytes_ = 0;  // of the last block
    std::size_t used_ = 0;         // of the last block
};

// A base for the classes whose instances a scene keeps in its storage while
// it is built: `new T` takes heap memory, `new (storage) T` the storage's,
// and deleting gives back only what the heap gave.
struct BlockStored {
    static void* operator new(std::size_t bytes) { return BlockStorage::allocate(nullptr, bytes); }
    static void* operator new(std::size_t bytes, BlockStorage& storage) {
        return BlockStorage::allocate(&storage, bytes);
    }
    static void operator delete(void* at) noexcept { BlockStorage::release(at); }
    static void operator delete(void* at, BlockStorage&) noexcept { BlockStorage::release(at); }
};

}  // namespace host::detail
