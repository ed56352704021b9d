#pragma once
// The largest camera frame taken from a clip or a frame image, and fitting
// frames of another size to the first one's where an output needs one size.
//
// 8192 on a side and 32 Mi pixels (8K video fits) keep one BGR frame under
// 100 MB; a frame image is checked on its header before it is decoded, so
// a 4 MB PNG that claims 20000x20000 is refused without taking 1.2 GB.

#include <cstdint>
#include <string>

#include <opencv2/core.hpp>

namespace tracking {

inline constexpr int kMaxFrameSide = 8192;
inline constexpr std::int64_t kMaxFramePixels = std::int64_t{1} << 25;

// Why frames of `size` are not taken ("20000x20000 pixels (expected at
// most 8192 on a side and 33554432 pixels)"), or "".
std::string frame_size_refusal(cv::Size size);

// Resizes `frame` to `size` when it has another size; true when it did.
bool fit_to_size(cv::Mat& frame, cv::Size size);

}  // namespace tracking
