/*
 * Measures the frame rate over spans of at least one second, and draws text lines into an RGBA box
 * sized to fit them.
 */
#include "app/run/window_overlay.hpp"

#include <algorithm>

#include <opencv2/imgproc.hpp>

namespace app {

void FrameRate::frame(Clock::time_point now) {
    if (frames_ == 0 && since_ == Clock::time_point{}) since_ = now;
    ++frames_;
    const double seconds = std::chrono::duration<double>(now - since_).count();
    if (seconds < 1.0) return;
    // 30 frames over 1.2 s give 25; until the first second has passed the rate stays 0.
    rate_ = frames_ / seconds;
    frames_ = 0;
    since_ = now;
}

OverlayPicture overlay_picture(const std::vector<std::string>& lines) {
    constexpr int kFont = cv::FONT_HERSHEY_PLAIN, kMargin = 4, kLine = 14;
    constexpr double kScale = 0.9;
    int width = 0, baseline = 0;
    for (const std::string& line : lines)
        width = std::max(width, cv::getTextSize(line, kFont, kScale, 1, &baseline).width);
    OverlayPicture out;
    out.width = width + 2 * kMargin;
    // Two lines give 2 * 14 + 2 * 4 = 36; no lines leave a black box of 8 by 8.
    out.height = static_cast<int>(lines.size()) * kLine + 2 * kMargin;
    cv::Mat picture(out.height, out.width, CV_8UC4, cv::Scalar(0, 0, 0, 255));
    for (std::size_t i = 0; i < lines.size(); ++i)
        cv::putText(picture, lines[i],
                    cv::Point(kMargin, kMargin + static_cast<int>(i + 1) * kLine - 3), kFont,
                    kScale, cv::Scalar(255, 255, 255, 255), 1, cv::LINE_AA);
    // A freshly allocated Mat has no padding between rows, so its bytes copy as one block.
    out.rgba.assign(picture.data, picture.data + picture.total() * picture.elemSize());
    return out;
}

}  // namespace app
