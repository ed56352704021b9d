#pragma once
// The pixel size an image file declares in its header, read without
// decoding it, so that a small file that decodes huge can be refused first.
// Knows the formats frame folders take: PNG, JPEG, BMP, PBM/PGM/PPM, TIFF
// and WebP.

#include <filesystem>
#include <optional>

#include <opencv2/core.hpp>

namespace tracking {

// Nothing when the header is not one of those formats or is cut short.
std::optional<cv::Size> image_header_size(const std::filesystem::path& file);

}  // namespace tracking
