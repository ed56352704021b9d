/*
 * Multiplies each frame by a running gain that aims at the brightness of the first frame since
 * restart().
 */
#include "tracking/exposure.hpp"

#include <algorithm>
#include <vector>

#include <opencv2/imgproc.hpp>

namespace tracking {

namespace {

const cv::Size kBlocks(16, 12);
constexpr float kMinBlockMean = 4.0f;  // darker blocks give no ratio
constexpr double kMinGain = 0.25, kMaxGain = 4.0;

}  // namespace

void ExposureLeveller::restart() {
    started_ = false;
    gain_ = 1.0;
}

void ExposureLeveller::level(const cv::Mat& grey, cv::Mat& out) {
    cv::resize(grey, blocks_, kBlocks, 0, 0, cv::INTER_AREA);
    blocks_.convertTo(blocks_, CV_32F);
    if (started_) {
        std::vector<float> ratios;
        for (int y = 0; y < kBlocks.height; ++y)
            for (int x = 0; x < kBlocks.width; ++x) {
                const float now = blocks_.at<float>(y, x),
                            before = previous_blocks_.at<float>(y, x);
                if (now >= kMinBlockMean && before >= kMinBlockMean) ratios.push_back(before / now);
            }
        if (!ratios.empty()) {
            const auto mid = ratios.begin() + std::ptrdiff_t(ratios.size() / 2);
            std::nth_element(ratios.begin(), mid, ratios.end());
            // Ratios multiply up: block means of 100, 80 and 64 give 1.25 twice, a gain of 1.5625.
            // The clamp bounds what gathers over a long run.
            gain_ = std::clamp(gain_ * double(*mid), kMinGain, kMaxGain);
        }
    }
    started_ = true;
    // The blocks kept are those of the unscaled frame, so the next ratio is between two raw
    // frames.
    std::swap(blocks_, previous_blocks_);
    grey.convertTo(out, CV_8U, gain_);
}

}  // namespace tracking
