#pragma once
// JPEG target pictures, decoded with libjpeg the way the tracker has always
// seen them: the luma plane as grey (CMYK files through the CMYK-to-grey
// step the tracker used), turned upright by the EXIF orientation of the
// file's first APP1 segment.

#include <optional>
#include <string_view>

#include <opencv2/core.hpp>

namespace tracking {

// Whether `bytes` start with a JPEG's start-of-image marker.
bool is_jpeg(std::string_view bytes);

// The pixel size the header declares (before turning upright); nothing
// when libjpeg refuses the header.
std::optional<cv::Size> jpeg_size(std::string_view bytes);

// CV_8U grey, upright; nothing when libjpeg fails on the file.
std::optional<cv::Mat> decode_jpeg(std::string_view bytes);

}  // namespace tracking
