/*
 * Words the refusal of frames beyond the size limits and scales a frame to a wanted size.
 */
#include "tracking/frame_bounds.hpp"

#include <opencv2/imgproc.hpp>

namespace tracking {

std::string frame_size_refusal(cv::Size size) {
    const std::int64_t pixels = std::int64_t{size.width} * size.height;
    // Both limits count: 8192x8192 passes on its sides but has 67108864 pixels, twice the
    // allowance.
    if (size.width <= kMaxFrameSide && size.height <= kMaxFrameSide && pixels <= kMaxFramePixels)
        return {};
    return std::to_string(size.width) + "x" + std::to_string(size.height) +
           " pixels (expected at most " + std::to_string(kMaxFrameSide) + " on a side and " +
           std::to_string(kMaxFramePixels) + " pixels)";
}

bool fit_to_size(cv::Mat& frame, cv::Size size) {
    if (frame.empty() || frame.size() == size) return false;
    cv::Mat scaled;
    cv::resize(frame, scaled, size, 0, 0, cv::INTER_AREA);
    // Only this header is replaced; another Mat sharing the old pixels keeps them.
    frame = scaled;
    return true;
}

}  // namespace tracking
