#pragma once
// PNG encoding of rendered pictures at the renderer's speed: unfiltered rows
// compressed by libdeflate at the chosen level. The bytes depend only on the
// picture and the level.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "render/png.hpp"

namespace render {

class PngEncoder {
public:
    // `level` from kLowestPngLevel to kHighestPngLevel (encoder_settings.hpp).
    explicit PngEncoder(int level);
    ~PngEncoder();
    PngEncoder(const PngEncoder&) = delete;
    PngEncoder& operator=(const PngEncoder&) = delete;

    // The PNG file of `picture` (RGBA, rows top to bottom, sizes checked by
    // the caller), valid until the next call.
    std::span<const std::uint8_t> encode(const Picture& picture);

private:
    struct Deflater;
    std::unique_ptr<Deflater> deflater_;
    std::vector<std::uint8_t> rows_, packed_, file_;
};

}  // namespace render
