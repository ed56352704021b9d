/*
 * Finds an image's declared width and height from its leading bytes, with no pixel decoding. The
 * entry function reads a short prefix, picks a parser by the file's signature and, for JPEG and
 * TIFF, first extends the buffer. The parsers pull fields out through the two byte-order readers
 * and pass the raw numbers to one shared range check. Unknown signatures, cut-off headers and
 * unusable sizes all come back as an empty optional, so callers can't tell them apart.
 */
#include "tracking/image_header.hpp"

#include <cctype>
#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>

namespace tracking {

namespace {

// Enough for the size fields of PNG, BMP, PNM and WebP; JPEG and TIFF are
// read up to kMaxScan.
constexpr std::size_t kHeaderBytes = 64;
constexpr std::size_t kMaxScan = 1u << 20;

// No bounds check here: the caller must have made sure that at + bytes lies within b. At most 4
// bytes fit the result.
std::uint32_t read_be(std::string_view b, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
    return v;
}

std::uint32_t read_le(std::string_view b, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
    return v;
}

std::optional<cv::Size> sized(std::uint64_t w, std::uint64_t h) {
    // Also keeps both casts to int below in range.
    constexpr std::uint64_t kLargest = 1u << 30;  // past any format's real use
    if (w == 0 || h == 0 || w > kLargest || h > kLargest) return std::nullopt;
    return cv::Size(static_cast<int>(w), static_cast<int>(h));
}

std::optional<cv::Size> png_size(std::string_view b) {
    if (b.size() < 24 || b.substr(12, 4) != "IHDR") return std::nullopt;
    return sized(read_be(b, 16, 4), read_be(b, 20, 4));
}

// Segments up to the first start-of-frame marker (C0-CF but C4, C8, CC).
std::optional<cv::Size> jpeg_size(std::string_view b) {
    // Starts past the two-byte start-of-image marker.
    std::size_t at = 2;
    // Nine bytes reach the end of the width field at offsets 7 and 8, the furthest read below.
    while (at + 9 <= b.size()) {
        if (static_cast<unsigned char>(b[at]) != 0xFF) return std::nullopt;
        const auto marker = static_cast<unsigned char>(b[at + 1]);
        if (marker == 0xFF) {
            ++at;  // fill byte
            continue;
        }
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
            return sized(read_be(b, at + 7, 2), read_be(b, at + 5, 2));
        // The length counts its own two bytes but not the marker: a segment at 2 with length 16
        // puts the next marker at 20.
        at += 2 + read_be(b, at + 2, 2);
    }
    return std::nullopt;
}

std::optional<cv::Size> bmp_size(std::string_view b) {
    if (b.size() < 26) return std::nullopt;
    // A negative height stores the rows top-down.
    const std::int64_t h = static_cast<std::int32_t>(read_le(b, 22, 4));
    return sized(read_le(b, 18, 4), static_cast<std::uint64_t>(h < 0 ? -h : h));
}

// "P6 # comment\n 640 480 255": the two numbers after the magic.
std::optional<cv::Size> pnm_size(std::string_view b) {
    std::size_t at = 2;
    std::uint64_t numbers[2] = {0, 0};
    for (std::uint64_t& n : numbers) {
        // An unterminated comment sets the position to npos, which ends this loop and fails the
        // next check.
        while (at < b.size() && (std::isspace(static_cast<unsigned char>(b[at])) || b[at] == '#'))
            at = b[at] == '#' ? b.find('\n', at) : at + 1;
        if (at >= b.size() || !std::isdigit(static_cast<unsigned char>(b[at]))) return std::nullopt;
        // Stopping at 2^31 keeps n from overflowing on a long run of digits; a number that large
        // is then refused by the range check.
        for (; at < b.size() && std::isdigit(static_cast<unsigned char>(b[at])) && n < (1u << 31);
             ++at)
            n = n * 10 + static_cast<std::uint64_t>(b[at] - '0');
    }
    return sized(numbers[0], numbers[1]);
}

std::optional<cv::Size> webp_size(std::string_view b) {
    if (b.size() < 30) return std::nullopt;
    const std::string_view kind = b.substr(12, 4);
    if (kind == "VP8 ") return sized(read_le(b, 26, 2) & 0x3FFF, read_le(b, 28, 2) & 0x3FFF);
    if (kind == "VP8L") {
        // Two 14-bit fields, each one less than the size: 640 x 480 is stored as 639 | 479 << 14.
        const std::uint32_t bits = read_le(b, 21, 4);
        return sized((bits & 0x3FFF) + 1, ((bits >> 14) & 0x3FFF) + 1);
    }
    if (kind == "VP8X") return sized(read_le(b, 24, 3) + 1, read_le(b, 27, 3) + 1);
    return std::nullopt;
}

// The first directory's ImageWidth (256) and ImageLength (257) tags.
std::optional<cv::Size> tiff_size(std::string_view b) {
    if (b.size() < 8) return std::nullopt;
    const bool le = b[0] == 'I';
    const auto get = [&](std::size_t at, int bytes) {
        return le ? read_le(b, at, bytes) : read_be(b, at, bytes);
    };
    const std::size_t dir = get(4, 4);
    if (dir + 2 > b.size()) return std::nullopt;
    const std::size_t entries = get(dir, 2);
    std::uint64_t w = 0, h = 0;
    for (std::size_t i = 0; i < entries && dir + 2 + 12 * (i + 1) <= b.size(); ++i) {
        const std::size_t e = dir + 2 + 12 * i;
        const std::uint32_t tag = get(e, 2), type = get(e + 2, 2);
        // A 16-bit value (type 3) sits in the first two bytes of its field. Read as four
        // big-endian bytes, 640 would become 41943040.
        const std::uint32_t value = type == 3 ? get(e + 8, 2) : get(e + 8, 4);
        if (tag == 256) w = value;
        if (tag == 257) h = value;
    }
    // A tag that was not found leaves its zero, which is refused.
    return sized(w, h);
}

}  // namespace

std::optional<cv::Size> image_header_size(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string bytes(kHeaderBytes, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    // JPEG's frame header follows its metadata segments and a TIFF
    // directory may sit anywhere: for those, read on.
    const auto read_on = [&] {
        const std::size_t had = bytes.size();
        // Growing the string may move its storage, so the view b must not be used after this call,
        // only the returned one.
        bytes.resize(kMaxScan);
        in.read(bytes.data() + had, static_cast<std::streamsize>(kMaxScan - had));
        bytes.resize(had + static_cast<std::size_t>(in.gcount()));
        return std::string_view(bytes);
    };
    const std::string_view b = bytes;
    using namespace std::string_view_literals;
    if (b.starts_with("\x89PNG\r\n\x1a\n"sv)) return png_size(b);
    if (b.starts_with("\xFF\xD8"sv)) return jpeg_size(read_on());
    if (b.starts_with("BM"sv)) return bmp_size(b);
    if (b.size() > 2 && b[0] == 'P' && b[1] >= '1' && b[1] <= '6') return pnm_size(b);
    if (b.starts_with("RIFF"sv) && b.size() >= 12 && b.substr(8, 4) == "WEBP"sv)
        return webp_size(b);
    // The sv suffix keeps the embedded zero byte; a plain literal would end there and match on
    // fewer bytes.
    if (b.starts_with("II*\0"sv) || b.starts_with("MM\0*"sv)) return tiff_size(read_on());
    return std::nullopt;
}

}  // namespace tracking
