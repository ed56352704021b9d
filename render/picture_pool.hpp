#pragma once
// Drawn pictures that their readers may keep past the frame: the PNG worker
// still encoding one, the video pipe whose pages still point at one. Each
// picture taken is shared; its buffer comes back when the last holder lets
// go of it, and only a buffer that nobody holds is handed out again, so a
// frame is never read back into pixels that are still being read. Buffers
// are reused rather than made afresh (a new one costs a page fault per
// 4 KiB); at most `spares` free ones are kept. How many are out at once is
// bounded by their holders: the PNG queue's depth, the encoder's pipe.

#include <cstddef>
#include <memory>

#include "render/picture.hpp"

namespace render {

class PicturePool {
public:
    explicit PicturePool(std::size_t spares = 8);
    // A width × height picture; its pixels are whatever the buffer held.
    std::shared_ptr<Picture> take(int width, int height);

private:
    struct Spares;
    std::shared_ptr<Spares> spares_;  // shared with the pictures out, which may outlive the pool
};

}  // namespace render
