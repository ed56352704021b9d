#include "tracking/detector.hpp"

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

#include "tracking/quad.hpp"

namespace tracking {

Detector::Detector(const std::vector<TargetModel>& models, const TrackerSettings& settings,
                   IndexKind index)
    : models_(models), settings_(settings) {
    sift_ = make_sift(settings, 0);
    index_.build(models, index, settings.index);
}

FrameFeatures Detector::extract(const cv::Mat& grey) const {
    FrameFeatures f;
    const double scale = settings_.frame_scale;
    cv::Mat small;
    if (scale > 0.0 && scale < 1.0) {
        cv::resize(grey, small, cv::Size(), scale, scale, cv::INTER_AREA);
    } else {
        grey.copyTo(small);
    }
    sift_->detectAndCompute(small, cv::noArray(), f.keypoints, f.descriptors);
    // Back to frame pixels, taking the pixel centres' shift into account.
    const double up_x = double(grey.cols) / small.cols, up_y = double(grey.rows) / small.rows;
    for (auto& k : f.keypoints)
        k.pt = {static_cast<float>((k.pt.x + 0.5) * up_x - 0.5),
                static_cast<float>((k.pt.y + 0.5) * up_y - 0.5)};
    return f;
}

std::vector<std::optional<Detection>> Detector::detect(const FrameFeatures& features,
                                                       const std::vector<char>& wanted) const {
    std::vector<std::optional<Detection>> out(models_.size());
    const auto matches = index_.match(features.descriptors, settings_.ratio, wanted,
                                      settings_.recheck, settings_.min_votes);
    std::vector<std::vector<cv::Point2f>> model_points(models_.size()),
        frame_points(models_.size());
    for (const auto& m : matches) {
        const auto t = static_cast<std::size_t>(m.target);
        model_points[t].push_back(
            models_[t].keypoints[static_cast<std::size_t>(m.target_feature)].pt);
        frame_points[t].push_back(features.keypoints[static_cast<std::size_t>(m.frame_feature)].pt);
    }
    for (std::size_t t = 0; t < models_.size(); ++t) {
        if (static_cast<int>(model_points[t].size()) < settings_.min_matches) continue;
        out[t] = fit(models_[t], model_points[t], frame_points[t]);
    }
    return out;
}

std::optional<Detection> Detector::detect_in_region(std::size_t target, const cv::Mat& grey,
                                                    cv::Rect region) const {
    if (region.width < kMinRegionSide || region.height < kMinRegionSide) return std::nullopt;
    const TargetModel& model = models_[target];
    // Every feature of the region, as in the whole frame: clutter inside
    // the region would take a strongest-first budget there too.
    const FrameFeatures f = extract(grey(region));
    if (f.descriptors.empty()) return std::nullopt;
    std::vector<cv::Point2f> model_points, frame_points;
    const cv::Point2f offset(static_cast<float>(region.x), static_cast<float>(region.y));
    for (const auto& m : index_.match_target(f.descriptors, settings_.ratio, target)) {
        model_points.push_back(model.keypoints[static_cast<std::size_t>(m.target_feature)].pt);
        frame_points.push_back(f.keypoints[static_cast<std::size_t>(m.frame_feature)].pt + offset);
    }
    if (static_cast<int>(model_points.size()) < settings_.min_matches) return std::nullopt;
    return fit(model, model_points, frame_points);
}

std::optional<Detection> Detector::fit(const TargetModel& model,
                                       const std::vector<cv::Point2f>& model_points,
                                       const std::vector<cv::Point2f>& frame_points) const {
    std::vector<unsigned char> mask;
    const cv::Mat h = cv::findHomography(model_points, frame_points, cv::RANSAC,
                                         settings_.ransac_px, mask, 2000, 0.995);
    if (h.empty()) return std::nullopt;
    const int inliers = cv::countNonZero(mask);
    if (inliers < settings_.min_inliers) return std::nullopt;
    Detection d{cv::Matx33d(h), inliers};
    if (!sane_quad(project(d.h, model.corners()), settings_.min_quad_side)) return std::nullopt;
    return d;
}

}  // namespace tracking
