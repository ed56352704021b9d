#pragma once
// A target picture read from its file as the tracker sees it: grey, and
// where the picture is transparent the paper's white. PNG and JPEG are
// read with libpng and libjpeg directly, giving the pixels they always
// gave (target models and feature caches stay as they were), without the
// image-codec module that loads every other format's library.

#include <filesystem>

#include <opencv2/core.hpp>

namespace tracking {

// Most pixels a target picture may have (a 100-megapixel camera's photo
// fits; a 16-bit picture with alpha this size takes 1 GiB), and most on a
// side (JPEG's own bound).
inline constexpr double kMaxPicturePixels = double(1 << 27);
inline constexpr int kMaxPictureSide = 65500;

// Reads an image file as grey; throws TrackingError naming the file when it
// is missing, not a picture, in another format than PNG or JPEG, or too large.
cv::Mat read_grey(const std::filesystem::path& file);

}  // namespace tracking
