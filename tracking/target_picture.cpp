/*
 * Loads a PNG or JPEG file as a grey image. The file is read into memory once, its format is told
 * from the bytes rather than the file name, and the header's size is checked before the decoder
 * runs. The format readers return nothing for a broken picture, and read_grey turns that into a
 * TrackingError.
 */
#include "tracking/target_picture.hpp"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>

#include <opencv2/imgproc.hpp>

#include "tracking/error.hpp"
#include "tracking/image_header.hpp"
#include "tracking/jpeg_picture.hpp"
#include "tracking/png_picture.hpp"
#include "tracking/printed_picture.hpp"

namespace tracking {

namespace {

std::string read_bytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Only a read error sets bad(); a file that fails to open sets failbit and comes back as an
    // empty string.
    if (in.bad()) throw TrackingError(file.string() + ": not a readable image");
    return bytes;
}

// Refused before decoding: a small file may claim a huge picture.
void refuse_oversized(cv::Size size, const std::filesystem::path& file) {
    // Multiplied as doubles because 65500 x 65500 overflows a 32-bit int. Both limits matter:
    // 65500x2049 passes, 65500x2050 has too many pixels.
    if (std::max(size.width, size.height) <= kMaxPictureSide &&
        double(size.width) * double(size.height) <= kMaxPicturePixels)
        return;
    throw TrackingError(file.string() + ": a picture of " + std::to_string(size.width) + "x" +
                        std::to_string(size.height) + " pixels, expected at most " +
                        std::to_string(kMaxPictureSide) + " on a side and " +
                        std::to_string(std::int64_t(kMaxPicturePixels)) + " in all");
}

// A picture with alpha lies on white paper, as printed.
std::optional<cv::Mat> read_png(const std::string& bytes, const std::filesystem::path& file) {
    const std::optional<PngHeader> header = png_header(bytes);
    if (!header) return std::nullopt;
    refuse_oversized(header->size, file);
    std::optional<cv::Mat> picture = decode_png(bytes);
    // A failed decode is passed on empty, and a picture without alpha needs no paper behind it.
    if (!picture || !header->alpha) return picture;
    cv::Mat grey;
    cv::cvtColor(on_paper(*picture), grey, cv::COLOR_BGR2GRAY);
    return grey;
}

std::optional<cv::Mat> read_jpeg(const std::string& bytes, const std::filesystem::path& file) {
    const std::optional<cv::Size> size = jpeg_size(bytes);
    if (!size) return std::nullopt;
    refuse_oversized(*size, file);
    return decode_jpeg(bytes);
}

}  // namespace

cv::Mat read_grey(const std::filesystem::path& file) {
    std::error_code ec;
    // With the error code, a failing file query counts as no file instead of throwing a
    // filesystem_error. Directories are refused here too.
    if (!std::filesystem::is_regular_file(file, ec))
        throw TrackingError(file.string() + ": no such image file");
    const std::string bytes = read_bytes(file);
    std::optional<cv::Mat> grey;
    if (is_png(bytes)) {
        grey = read_png(bytes, file);
    } else if (is_jpeg(bytes)) {
        grey = read_jpeg(bytes, file);
    } else if (image_header_size(file)) {
        throw TrackingError(file.string() +
                            ": expected a PNG or JPEG picture, found another format");
    }
    // Catches unrecognised content, bad headers and failed decodes alike.
    if (!grey || grey->empty()) throw TrackingError(file.string() + ": not a readable image");
    return *grey;
}

}  // namespace tracking
