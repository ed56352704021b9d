/*
 * Shrinks an RGBA frame by area averaging and returns it as an independent BGR image.
 */
#include "app/report/scaled_picture.hpp"

#include <opencv2/imgproc.hpp>

namespace app {

cv::Mat scaled_bgr(int width, int height, std::span<const std::uint8_t> rgba, cv::Size size) {
    // A view, not a copy: rgba must hold width * height * 4 bytes.
    const cv::Mat picture(height, width, CV_8UC4, const_cast<std::uint8_t*>(rgba.data()));
    cv::Mat small, bgr;
    cv::resize(picture, small, size, 0, 0, cv::INTER_AREA);
    cv::cvtColor(small, bgr, cv::COLOR_RGBA2BGR);
    return bgr;
}

}  // namespace app
