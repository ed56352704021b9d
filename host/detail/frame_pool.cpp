#include "host/detail/frame_pool.hpp"

#include <new>

// Under AddressSanitizer, blocks sitting in the pool are poisoned, so a use
// of a routine frame after it was freed is reported as it would be for the
// heap.
#if defined(__SANITIZE_ADDRESS__)
#define ARPRINT_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ARPRINT_ASAN 1
#endif
#endif
#ifdef ARPRINT_ASAN
#include <sanitizer/asan_interface.h>
#define POOL_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define POOL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define POOL_POISON(p, n) ((void)(p), (void)(n))
#define POOL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace host {

namespace {

struct alignas(std::max_align_t) FrameHeader {
    FramePool* pool;
    std::size_t size_class;  // kClasses and above: plain heap
};

constexpr std::size_t kHeader = sizeof(FrameHeader);

}  // namespace

FramePool::~FramePool() = default;

void* FramePool::allocate(FramePool* pool, std::size_t size) {
    const std::size_t total = size + kHeader;
    const std::size_t size_class = (total + kGranule - 1) / kGranule - 1;
    void* block;
    if (pool != nullptr && size_class < kClasses) {
        block = pool->take(size_class);
    } else {
        block = ::operator new(total);
        pool = nullptr;
    }
    auto* header = new (block) FrameHeader{pool, size_class};
    return reinterpret_cast<std::byte*>(header) + kHeader;
}

void FramePool::release(void* frame) noexcept {
    if (frame == nullptr) return;
    auto* header = reinterpret_cast<FrameHeader*>(static_cast<std::byte*>(frame) - kHeader);
    FramePool* pool = header->pool;
    const std::size_t size_class = header->size_class;
    header->~FrameHeader();
    if (pool == nullptr) {
        ::operator delete(static_cast<void*>(header));
    } else {
        pool->give(header, size_class);
    }
}

void* FramePool::take(std::size_t size_class) {
    if (free_[size_class] == nullptr) {
        const std::size_t block_size = block_bytes(size_class);
        const std::size_t bytes = block_size * kBlocksPerChunk;
        // operator new[] of std::byte is aligned for max_align_t (16), and
        // every block size is a multiple of 16, so each block keeps that.
        chunks_.emplace_back(new std::byte[bytes]);
        chunk_bytes_ += bytes;
        std::byte* base = chunks_.back().get();
        for (std::size_t i = kBlocksPerChunk; i-- > 0;) {
            auto* b = reinterpret_cast<FreeBlock*>(base + i * block_size);
            b->next = free_[size_class];
            free_[size_class] = b;
            POOL_POISON(b, block_size);
        }
    }
    const std::size_t block_size = block_bytes(size_class);
    FreeBlock* b = free_[size_class];
    POOL_UNPOISON(b, block_size);
    free_[size_class] = b->next;
    ++in_use_;
    return b;
}

void FramePool::give(void* block, std::size_t size_class) noexcept {
    auto* b = static_cast<FreeBlock*>(block);
    b->next = free_[size_class];
    free_[size_class] = b;
    POOL_POISON(b, block_bytes(size_class));
    --in_use_;
}

}  // namespace host
