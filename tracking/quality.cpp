/*
 * Scores a picture by how many corners ORB finds in it and how evenly they cover it, then words
 * the score as one report line. The picture is first brought to grey and to the working size, so
 * the count refers to that size and not to the file's. The overload taking a file reads it and
 * passes the pixels on to the other.
 */
#include "tracking/quality.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include <opencv2/features2d.hpp>
#include <opencv2/imgproc.hpp>

#include "tracking/error.hpp"
#include "tracking/settings.hpp"
#include "tracking/target_model.hpp"

namespace tracking {

namespace {

constexpr int kGrid = 8;
// Features beyond this number add nothing to the score.
constexpr int kFullCount = 300;
// The score reads texture with ORB's corners, which the thresholds below
// were measured with; it is a texture measure, not the detector's features.
constexpr int kQualityFeatures = 500;
constexpr int kOrbPatch = 31;

}  // namespace

TargetQuality target_quality(const cv::Mat& image) {
    TargetQuality q;
    // An empty or too small picture keeps the defaults, score 0, and so gets the warning line.
    if (image.empty() || std::min(image.cols, image.rows) < kMinTargetSide) return q;
    const TrackerSettings settings;
    // Shares the caller's pixels at first; the conversion and the resize each write to a new
    // buffer, so the caller's picture stays as it was.
    cv::Mat grey = image;
    if (image.channels() != 1) cv::cvtColor(image, grey, cv::COLOR_BGR2GRAY);
    const int side = std::max(grey.cols, grey.rows);
    if (side > settings.target_max_side) {
        const double s = double(settings.target_max_side) / side;
        cv::resize(grey, grey, cv::Size(), s, s, cv::INTER_AREA);
    }
    std::vector<cv::KeyPoint> keypoints;
    // The last argument is the FAST threshold: 10 instead of OpenCV's default 20, so weaker
    // corners count too.
    cv::ORB::create(kQualityFeatures, 1.2f, 8, kOrbPatch, 0, 2, cv::ORB::HARRIS_SCORE, kOrbPatch,
                    10)
        ->detect(grey, keypoints);
    std::array<int, kGrid * kGrid> cells{};
    // Grid cells per pixel, across and down.
    const float per_px_x = float(kGrid) / float(grey.cols);
    const float per_px_y = float(kGrid) / float(grey.rows);
    for (const auto& k : keypoints) {
        // The clamp keeps a rounded-up product at the far edge from indexing past the grid.
        const int cx = std::clamp(int(k.pt.x * per_px_x), 0, kGrid - 1);
        const int cy = std::clamp(int(k.pt.y * per_px_y), 0, kGrid - 1);
        ++cells[static_cast<std::size_t>(cy * kGrid + cx)];
    }
    // ORB never finds features within its patch radius of the border, so
    // the border ring of cells is not held against a picture.
    int filled = 0, counted = 0;
    for (int y = 0; y < kGrid; ++y)
        for (int x = 0; x < kGrid; ++x) {
            // Leaves the inner 6 x 6 cells, so `counted` ends at 36 and is never zero in the
            // division below.
            if (x == 0 || y == 0 || x == kGrid - 1 || y == kGrid - 1) continue;
            ++counted;
            if (cells[static_cast<std::size_t>(y * kGrid + x)] >= 2) ++filled;
        }
    q.features = static_cast<int>(keypoints.size());
    q.spread = double(filled) / counted;
    const double count_part = std::min(1.0, double(q.features) / kFullCount);
    // 150 features with 18 of 36 cells filled give 25 + 25 = 50.
    q.score = static_cast<int>(std::lround(50.0 * count_part + 50.0 * q.spread));
    return q;
}

}  // namespace tracking

namespace tracking {

std::string quality_report(std::string_view name, const std::filesystem::path& image) {
    cv::Mat grey;
    try {
        grey = read_grey(image);
    } catch (const TrackingError& e) {
        // An unreadable file becomes a line of the report, so one bad target does not stop a
        // caller that goes through several.
        return "warning: target " + std::string(name) + ": " + e.what();
    }
    return quality_report(name, grey);
}

std::string quality_report(std::string_view name, const cv::Mat& grey) {
    const TargetQuality q = target_quality(grey);
    char detail[64];
    std::snprintf(detail, sizeof detail, "%d/100 (%d features, spread %.2f)", q.score, q.features,
                  q.spread);
    std::string line = "target " + std::string(name) + ": quality " + detail;
    // A score of 39 warns, 40 does not.
    if (q.score < kQualityWarnBelow)
        return "warning: " + line + ", below " + std::to_string(kQualityWarnBelow) +
               ": too few or too clumped features to be found fast and held";
    return line;
}

}  // namespace tracking
