#pragma once
// Keeps a run of frames at one brightness for KLT.
//
// KLT assumes a point keeps its brightness, but a camera's exposure and the
// light change from frame to frame (7 % a frame under the bench's lighting
// sweep, enough to lose most points on the white of a card). Each frame's
// gain against the one before is the median, over a coarse grid of blocks,
// of their brightness ratios: content that changes in part of the frame (a
// hand moving in, a picture sliding by) leaves the median alone, where a
// whole-frame mean would follow it and change the picture's brightness
// itself.

#include <opencv2/core.hpp>

namespace tracking {

class ExposureLeveller {
public:
    // The next frame levelled is the reference of those after it.
    void restart();
    // `grey` at the brightness of the frames before it since the restart.
    void level(const cv::Mat& grey, cv::Mat& out);

private:
    cv::Mat blocks_, previous_blocks_;  // CV_32F block means, reused
    double gain_ = 1.0;
    bool started_ = false;
};

}  // namespace tracking
