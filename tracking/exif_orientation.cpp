/*
 * Reads the orientation tag out of a TIFF structure's first directory and turns a picture by the
 * value found. exif_orientation takes the byte order from the header, then lets TiffBytes bound
 * each read, so a bad offset or a cut entry ends in 1. turn_upright needs at most one transpose
 * and one flip.
 */
#include "tracking/exif_orientation.hpp"

#include <cstdint>
#include <optional>

namespace tracking {

namespace {

constexpr std::uint16_t kOrientationTag = 0x0112;

// Reads TIFF's integers in the byte order its header names.
class TiffBytes {
public:
    TiffBytes(std::string_view bytes, bool little_endian) : bytes_(bytes), little_(little_endian) {}

    std::optional<std::uint32_t> read(std::size_t at, std::size_t width) const {
        // Testing `at` first keeps the subtraction from wrapping.
        if (at > bytes_.size() || width > bytes_.size() - at) return std::nullopt;
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < width; ++i) {
            // Little-endian bytes 12 01 are taken last first: 0x01, then 0x0112.
            const auto byte =
                static_cast<unsigned char>(bytes_[at + (little_ ? width - 1 - i : i)]);
            value = (value << 8) | byte;
        }
        return value;
    }

private:
    std::string_view bytes_;
    bool little_;
};

}  // namespace

int exif_orientation(std::string_view tiff) {
    if (tiff.size() < 8) return 1;
    const bool little = tiff.substr(0, 2) == "II";
    if (!little && tiff.substr(0, 2) != "MM") return 1;
    const TiffBytes bytes(tiff, little);
    const auto first_ifd = bytes.read(4, 4);
    const auto entries = first_ifd ? bytes.read(*first_ifd, 2) : std::nullopt;
    if (!entries) return 1;
    // Each entry: tag (2), type (2), count (4), value (4, a SHORT in its first two).
    for (std::uint32_t i = 0; i < *entries; ++i) {
        // With the directory at offset 8, entry 1 starts at 8 + 2 + 12 = 22.
        const std::size_t entry = std::size_t(*first_ifd) + 2 + 12 * std::size_t(i);
        const auto tag = bytes.read(entry, 2);
        if (!tag) return 1;
        if (*tag != kOrientationTag) continue;
        const auto value = bytes.read(entry + 8, 2);
        return value && *value >= 1 && *value <= 8 ? int(*value) : 1;
    }
    return 1;
}

cv::Mat turn_upright(const cv::Mat& picture, int orientation) {
    // 2 to 4 mirror or turn it over; 5 to 8 transpose it first (the camera
    // held on its side).
    static constexpr int kNoFlip = 2;
    // Indexed by orientation, in cv::flip's codes: 6 transposes, then flips by 1 (left to right),
    // which makes a quarter turn clockwise.
    static constexpr int kFlips[] = {kNoFlip, kNoFlip, 1, -1, 0, kNoFlip, 1, -1, 0};
    // The result shares its pixels with `picture` here.
    if (orientation < 2 || orientation > 8) return picture;
    cv::Mat upright;
    if (orientation >= 5) cv::transpose(picture, upright);
    const cv::Mat& turned = orientation >= 5 ? upright : picture;
    const int flip = kFlips[orientation];
    if (flip == kNoFlip) return turned;
    cv::Mat out;
    cv::flip(turned, out, flip);
    return out;
}

}  // namespace tracking
