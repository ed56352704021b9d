#include "render/png_encoder.hpp"

#include <libdeflate.h>

#include <algorithm>
#include <new>

#include "render/encoder_settings.hpp"

namespace render {

struct PngEncoder::Deflater {
    explicit Deflater(int level) : compressor(libdeflate_alloc_compressor(level)) {
        if (compressor == nullptr) throw std::bad_alloc();
    }
    ~Deflater() { libdeflate_free_compressor(compressor); }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;
    libdeflate_compressor* const compressor;
};

namespace {

constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr std::uint8_t kFilterNone = 0;

void put32(std::uint8_t* at, std::size_t value) {
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

// Appends a chunk whose data is already at the end of `file` after room
// for the length and type; `start` is where that room begins.
void close_chunk(std::vector<std::uint8_t>& file, std::size_t start, const char (&type)[5]) {
    const std::size_t length = file.size() - start - 8;
    put32(file.data() + start, length);
    std::copy(type, type + 4, file.begin() + static_cast<std::ptrdiff_t>(start + 4));
    const std::uint32_t crc = libdeflate_crc32(0, file.data() + start + 4, length + 4);
    file.resize(file.size() + 4);
    put32(file.data() + file.size() - 4, crc);
}

void put_header(std::vector<std::uint8_t>& file, const Picture& picture) {
    file.assign(std::begin(kSignature), std::end(kSignature));
    const std::size_t start = file.size();
    file.resize(start + 8 + 13);
    std::uint8_t* data = file.data() + start + 8;
    put32(data, static_cast<std::size_t>(picture.width));
    put32(data + 4, static_cast<std::size_t>(picture.height));
    data[8] = 8;   // bits per channel
    data[9] = 6;   // RGBA
    data[10] = 0;  // deflate
    data[11] = 0;  // adaptive filtering, one filter byte per row
    data[12] = 0;  // not interlaced
    close_chunk(file, start, "IHDR");
}

}  // namespace

PngEncoder::PngEncoder(int level)
    : deflater_(std::make_unique<Deflater>(std::clamp(level, kLowestPngLevel, kHighestPngLevel))) {}

PngEncoder::~PngEncoder() = default;

std::span<const std::uint8_t> PngEncoder::encode(const Picture& picture) {
    const auto stride = static_cast<std::size_t>(picture.width) * 4;
    const auto height = static_cast<std::size_t>(picture.height);
    // No row filter: on rendered frames (flat areas, sharp edges) the
    // filters PNG offers make the files larger at every level, and slower.
    rows_.resize((stride + 1) * height);
    const std::uint8_t* pixels = picture.rgba.data();
    for (std::size_t y = 0; y < height; ++y) {
        std::uint8_t* row = rows_.data() + y * (stride + 1);
        row[0] = kFilterNone;
        std::copy(pixels + y * stride, pixels + (y + 1) * stride, row + 1);
    }
    const std::size_t bound = libdeflate_zlib_compress_bound(deflater_->compressor, rows_.size());
    if (packed_.size() < bound) packed_.resize(bound);
    const std::size_t packed = libdeflate_zlib_compress(deflater_->compressor, rows_.data(),
                                                        rows_.size(), packed_.data(), bound);
    put_header(file_, picture);
    const std::size_t start = file_.size();
    file_.resize(start + 8);
    file_.insert(file_.end(), packed_.begin(),
                 packed_.begin() + static_cast<std::ptrdiff_t>(packed));
    close_chunk(file_, start, "IDAT");
    const std::size_t end = file_.size();
    file_.resize(end + 8);
    close_chunk(file_, end, "IEND");
    return file_;
}

}  // namespace render
