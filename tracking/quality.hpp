#pragma once
// How well a picture will track, 0 to 100, from its ORB features: half the
// score for their number (full at 300, what a frame-filling target shows at
// the default settings), half for their spread (the share of an 8 x 8 grid
// over the picture whose cells hold at least two). A picture scoring below
// 40 has either too few features to survive blur and distance or has them
// clumped in one part, so that covering that part loses it.

#include <filesystem>
#include <string>
#include <string_view>

#include <opencv2/core.hpp>

namespace tracking {

inline constexpr int kQualityWarnBelow = 40;

struct TargetQuality {
    int score = 0;  // 0..100
    int features = 0;
    double spread = 0;  // 0..1
};

TargetQuality target_quality(const cv::Mat& image);

// One line for `arprint check`: "target NAME: quality 78/100 (412 features,
// spread 0.86)", starting "warning: " below the threshold or when the image
// cannot be read. `name` is printed as given.
std::string quality_report(std::string_view name, const std::filesystem::path& image);
// The same line for a picture already read as grey.
std::string quality_report(std::string_view name, const cv::Mat& grey);

}  // namespace tracking
