#include "scenefile/png_chunks.hpp"

#include <cstddef>
#include <cstdint>

namespace scenefile {

namespace {

constexpr std::string_view kSignature = "\x89PNG\r\n\x1a\n";
// A chunk: 4 bytes of length, 4 of type, the data, 4 of CRC.
constexpr std::size_t kChunkHeader = 8, kChunkCrc = 4;

std::uint32_t big_endian(std::string_view bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i)
        v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    return v;
}

}  // namespace

std::string png_decoder_refusal(std::string_view bytes) {
    if (bytes.substr(0, kSignature.size()) != kSignature) return {};
    // Walk the chunks up to the first IDAT; a file that ends or breaks
    // before it is the decoder's to refuse.
    std::size_t at = kSignature.size();
    while (bytes.size() - at >= kChunkHeader) {
        const std::uint32_t length = big_endian(bytes, at);
        if (bytes.substr(at + 4, 4) == "IDAT")
            return length == 0 ? "the first IDAT chunk is empty" : "";
        if (length > bytes.size() - at - kChunkHeader) return {};
        at += kChunkHeader + length;
        if (bytes.size() - at < kChunkCrc) return {};
        at += kChunkCrc;
    }
    return {};
}

}  // namespace scenefile
