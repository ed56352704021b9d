#pragma once
// A drawn frame (RGBA rows, top first) scaled down for a thumbnail, as BGR
// for OpenCV's image writers: the contact sheet's tiles and the report's
// pictures are made the same way.

#include <cstdint>
#include <span>

#include <opencv2/core.hpp>

namespace app {

cv::Mat scaled_bgr(int width, int height, std::span<const std::uint8_t> rgba, cv::Size size);

}  // namespace app
