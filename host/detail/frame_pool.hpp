#pragma once
// Size-classed free lists for coroutine frames. A routine frame is reused
// for the next routine of the same size class, so starting and resuming
// routines allocates nothing once the pool has warmed up.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace host {

class FramePool {
public:
    FramePool() = default;
    FramePool(const FramePool&) = delete;
    FramePool& operator=(const FramePool&) = delete;
    ~FramePool();

    // Frames carry a small header naming their pool (nullptr: plain heap),
    // so a frame can be freed without knowing where it came from.
    static void* allocate(FramePool* pool, std::size_t size);
    static void release(void* frame) noexcept;

    std::size_t blocks_in_use() const { return in_use_; }
    std::size_t chunk_bytes() const { return chunk_bytes_; }

private:
    static constexpr std::size_t kGranule = 16;
    static constexpr std::size_t kClasses = 128;  // frames up to 2 KiB are pooled
    static constexpr std::size_t kBlocksPerChunk = 64;

    struct FreeBlock {
        FreeBlock* next;
    };

    static constexpr std::size_t block_bytes(std::size_t size_class) {
        return (size_class + 1) * kGranule;
    }
    void* take(std::size_t size_class);
    void give(void* block, std::size_t size_class) noexcept;

    FreeBlock* free_[kClasses] = {};
    std::vector<std::unique_ptr<std::byte[]>> chunks_;
    std::size_t in_use_ = 0;
    std::size_t chunk_bytes_ = 0;
};

}  // namespace host
