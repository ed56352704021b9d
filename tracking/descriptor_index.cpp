#include "tracking/descriptor_index.hpp"

#include <opencv2/flann.hpp>

namespace tracking {

void DescriptorIndex::build(const std::vector<TargetModel>& models, IndexKind kind) {
    owner_.clear();
    feature_.clear();
    std::vector<cv::Mat> rows;
    for (std::size_t t = 0; t < models.size(); ++t) {
        rows.push_back(models[t].descriptors);
        for (int f = 0; f < models[t].descriptors.rows; ++f) {
            owner_.push_back(static_cast<std::int32_t>(t));
            feature_.push_back(f);
        }
    }
    lsh_ = kind == IndexKind::Lsh ||
           (kind == IndexKind::Auto && static_cast<int>(owner_.size()) >= kLshFromRows);
    if (lsh_) {
        // 12 tables of 20-bit keys, multi-probe 2: the usual setting for
        // 256-bit ORB descriptors.
        matcher_ =
            cv::makePtr<cv::FlannBasedMatcher>(cv::makePtr<cv::flann::LshIndexParams>(12, 20, 2),
                                               cv::makePtr<cv::flann::SearchParams>(32));
    } else {
        matcher_ = cv::BFMatcher::create(cv::NORM_HAMMING);
    }
    if (owner_.empty()) return;
    cv::Mat all;
    cv::vconcat(rows, all);
    matcher_->add(std::vector<cv::Mat>{all});
    matcher_->train();
}

std::vector<IndexMatch> DescriptorIndex::match(const cv::Mat& frame_descriptors, float ratio,
                                               const std::vector<char>& wanted) const {
    std::vector<IndexMatch> out;
    if (owner_.empty() || frame_descriptors.empty()) return out;
    std::vector<std::vector<cv::DMatch>> knn;
    matcher_->knnMatch(frame_descriptors, knn, 2);
    for (const auto& m : knn) {
        if (m.empty()) continue;
        const cv::DMatch& best = m[0];
        if (best.trainIdx < 0 || best.trainIdx >= static_cast<int>(owner_.size())) continue;
        // With one neighbour only (LSH may return fewer), no ratio can be
        // taken: keep only a close match.
        const bool passes =
            m.size() > 1 ? best.distance < ratio * m[1].distance : best.distance < 40;
        if (!passes) continue;
        const int target = owner_[static_cast<std::size_t>(best.trainIdx)];
        if (!wanted[static_cast<std::size_t>(target)]) continue;
        out.push_back({best.queryIdx, target, feature_[static_cast<std::size_t>(best.trainIdx)]});
    }
    return out;
}

}  // namespace tracking
