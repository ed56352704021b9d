#include "render/picture_pool.hpp"

#include <mutex>
#include <vector>

namespace render {

// Pictures are let go of on other threads (the PNG worker): the lock also
// orders their last reads before the buffer's next use.
struct PicturePool::Spares {
    std::mutex mutex;
    std::vector<std::vector<std::uint8_t>> buffers;
    std::size_t keep = 0;
};

PicturePool::PicturePool(std::size_t spares) : spares_(std::make_shared<Spares>()) {
    spares_->keep = spares;
}

std::shared_ptr<Picture> PicturePool::take(int width, int height) {
    auto picture = std::make_unique<Picture>(Picture{width, height, {}});
    {
        const std::lock_guard lock(spares_->mutex);
        if (!spares_->buffers.empty()) {
            picture->rgba = std::move(spares_->buffers.back());
            spares_->buffers.pop_back();
        }
    }
    picture->rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    return {picture.release(), [spares = spares_](Picture* p) {
                const std::unique_ptr<Picture> gone(p);
                const std::lock_guard lock(spares->mutex);
                if (spares->buffers.size() < spares->keep)
                    spares->buffers.push_back(std::move(p->rgba));
            }};
}

}  // namespace render
