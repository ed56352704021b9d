#include "tracking/detector.hpp"

#include <opencv2/calib3d.hpp>

#include "tracking/quad.hpp"

namespace tracking {

Detector::Detector(const std::vector<TargetModel>& models, const TrackerSettings& settings,
                   IndexKind index)
    : models_(models), settings_(settings) {
    orb_ = cv::ORB::create(settings.frame_features, 1.2f, 8, kOrbPatch, 0, 2, cv::ORB::HARRIS_SCORE,
                           kOrbPatch, 20);
    region_orb_ = cv::ORB::create(settings.frame_features / 2, 1.2f, 8, kOrbPatch, 0, 2,
                                  cv::ORB::HARRIS_SCORE, kOrbPatch, 12);
    index_.build(models, index);
}

FrameFeatures Detector::extract(const cv::Mat& grey) const {
    FrameFeatures f;
    orb_->detectAndCompute(grey, cv::noArray(), f.keypoints, f.descriptors);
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
    if (region.width < 2 * kOrbPatch || region.height < 2 * kOrbPatch) return std::nullopt;
    const TargetModel& model = models_[target];
    std::vector<cv::KeyPoint> keypoints;
    cv::Mat descriptors;
    region_orb_->detectAndCompute(grey(region), cv::noArray(), keypoints, descriptors);
    if (descriptors.empty()) return std::nullopt;
    std::vector<cv::Point2f> model_points, frame_points;
    const cv::Point2f offset(static_cast<float>(region.x), static_cast<float>(region.y));
    for (const auto& m : index_.match_target(descriptors, settings_.ratio, target)) {
        model_points.push_back(model.keypoints[static_cast<std::size_t>(m.target_feature)].pt);
        frame_points.push_back(keypoints[static_cast<std::size_t>(m.frame_feature)].pt + offset);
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
