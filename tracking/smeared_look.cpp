#include "tracking/smeared_look.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

#include <opencv2/imgproc.hpp>

#include "tracking/smear.hpp"

namespace tracking {

namespace {

// Smear lengths tried, as shares of the picture's width: a sweep smears a
// picture at a quarter of the frame's width by 6-16 %.
constexpr double kLengths[] = {0.06, 0.12};
constexpr double kBucketDeg = 15.0;
// The frame's coarsest features matched: a smeared frame keeps few fine
// ones, and a page of text has thousands, whose chance matches cost a
// RANSAC each (a look with every feature of such a frame cost 45 ms, with
// these 5 ms).
constexpr std::size_t kMaxQuery = 300;
// Copies kept at most (128 KB each): with many targets loaded, a long sweep
// would otherwise keep 24 of every one of them. Made again when needed.
constexpr std::size_t kMaxCopies = 64;

// The rows of the frame's coarsest features, and their descriptors as
// floats in `query`: only features coarser than a smear survive it.
std::vector<int> coarsest(const FrameFeatures& frame, cv::Mat& query) {
    std::vector<int> rows(frame.keypoints.size());
    std::iota(rows.begin(), rows.end(), 0);
    if (rows.size() > kMaxQuery) {
        std::nth_element(
            rows.begin(), rows.begin() + std::ptrdiff_t(kMaxQuery), rows.end(), [&](int a, int b) {
                return frame.keypoints[std::size_t(a)].size > frame.keypoints[std::size_t(b)].size;
            });
        rows.resize(kMaxQuery);
    }
    query.create(int(rows.size()), frame.descriptors.cols, CV_32F);
    for (std::size_t i = 0; i < rows.size(); ++i)
        frame.descriptors.row(rows[i]).convertTo(query.row(int(i)), CV_32F);
    return rows;
}

}  // namespace

SmearedLook::SmearedLook(const std::vector<TargetModel>& models, const TrackerSettings& settings)
    : models_(models), settings_(settings) {}

const SmearedLook::Copy& SmearedLook::copy(std::size_t t, int bucket, std::size_t length) {
    const auto key = std::make_tuple(t, bucket, length);
    if (const auto it = copies_.find(key); it != copies_.end()) return it->second;
    if (copies_.size() >= kMaxCopies) copies_.clear();
    const cv::Mat& image = models_[t].image;
    cv::Mat smeared, small;
    smear(image, Smear{bucket * kBucketDeg, kLengths[length] * image.cols}, smeared);
    const double scale =
        std::min(1.0, double(settings_.target_detect_side) / std::max(image.cols, image.rows));
    cv::resize(smeared, small, cv::Size(), scale, scale, cv::INTER_AREA);
    // Described as the frame's features are, or they would not compare.
    const FrameFeatures f = FeatureExtractor(settings_, settings_.target_features).extract(small);
    Copy c;
    for (const auto& k : f.keypoints)
        c.points.push_back(k.pt * float(1.0 / scale));
    if (f.descriptors.rows >= 2) {
        c.matcher = cv::BFMatcher::create(cv::NORM_L2);
        c.matcher->add(std::vector<cv::Mat>{f.descriptors});
        c.matcher->train();
    }
    return copies_.emplace(key, std::move(c)).first->second;
}

std::optional<Detection> SmearedLook::look(std::size_t t, const FrameFeatures& frame,
                                           double angle_deg, const Detector& detector) {
    if (frame.descriptors.empty()) return std::nullopt;
    const int buckets = int(std::lround(180.0 / kBucketDeg));
    const int bucket = int(std::lround(angle_deg / kBucketDeg)) % buckets;
    cv::Mat query;
    const std::vector<int> rows = coarsest(frame, query);
    std::optional<Detection> best;
    for (std::size_t length = 0; length < std::size(kLengths); ++length) {
        const Copy& c = copy(t, bucket, length);
        if (!c.matcher) continue;
        std::vector<std::vector<cv::DMatch>> knn;
        c.matcher->knnMatch(query, knn, 2);
        std::vector<cv::Point2f> model_points, frame_points;
        for (const auto& m : knn) {
            if (m.size() < 2 || m[0].distance >= settings_.ratio * m[1].distance) continue;
            model_points.push_back(c.points[std::size_t(m[0].trainIdx)]);
            frame_points.push_back(
                frame.keypoints[std::size_t(rows[std::size_t(m[0].queryIdx)])].pt);
        }
        if (int(model_points.size()) < settings_.min_matches) continue;
        const auto d = detector.fit_matches(t, model_points, frame_points);
        if (d && (!best || d->inliers > best->inliers)) best = d;
    }
    return best;
}

}  // namespace tracking
