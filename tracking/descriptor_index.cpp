#include "tracking/descriptor_index.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <opencv2/features2d.hpp>

namespace tracking {

void DescriptorIndex::build(const std::vector<TargetModel>& models, IndexKind kind) {
    owner_.clear();
    feature_.clear();
    first_row_.clear();
    tree_.reset();
    std::vector<cv::Mat> parts;
    std::size_t rows = 0;
    for (std::size_t t = 0; t < models.size(); ++t) {
        first_row_.push_back(rows);
        const cv::Mat& d = models[t].descriptors;
        if (d.empty() || d.type() != CV_32F || d.cols != kDescriptorSize) continue;
        parts.push_back(d);
        for (int f = 0; f < d.rows; ++f) {
            owner_.push_back(static_cast<std::int32_t>(t));
            feature_.push_back(f);
        }
        rows += static_cast<std::size_t>(d.rows);
    }
    first_row_.push_back(rows);
    rows_.release();
    if (parts.empty()) return;
    cv::vconcat(parts, rows_);
    const bool tree = kind == IndexKind::KdTree ||
                      (kind == IndexKind::Auto && static_cast<int>(rows) >= kTreeFromRows);
    if (!tree) return;
    // Seeded by OpenCV's own RNG state: reset it so the same forest is
    // built on every run.
    cv::theRNG().state = 20270103;
    tree_ = std::make_unique<cv::flann::Index>(rows_, cv::flann::KDTreeIndexParams(kTrees),
                                               cvflann::FLANN_DIST_L2);
}

bool DescriptorIndex::usable(const cv::Mat& frame_descriptors) const {
    return !rows_.empty() && !frame_descriptors.empty() && frame_descriptors.type() == CV_32F &&
           frame_descriptors.cols == kDescriptorSize;
}

std::vector<DescriptorIndex::Nearest> DescriptorIndex::search(const cv::Mat& q) const {
    std::vector<Nearest> out(static_cast<std::size_t>(q.rows));
    const int k = std::min(kNear, rows_.rows);
    if (tree_) {
        cv::Mat idx, dist;  // squared distances
        tree_->knnSearch(q, idx, dist, k, cv::flann::SearchParams(kChecks));
        for (int i = 0; i < q.rows; ++i)
            for (int j = 0; j < k; ++j) {
                auto& n = out[static_cast<std::size_t>(i)];
                n.row[std::size_t(j)] = idx.at<int>(i, j);
                n.distance[std::size_t(j)] = std::sqrt(dist.at<float>(i, j));
            }
        return out;
    }
    std::vector<std::vector<cv::DMatch>> knn;
    cv::BFMatcher(cv::NORM_L2).knnMatch(q, rows_, knn, k);
    for (std::size_t i = 0; i < knn.size(); ++i)
        for (std::size_t j = 0; j < knn[i].size(); ++j) {
            out[i].row[j] = knn[i][j].trainIdx;
            out[i].distance[j] = knn[i][j].distance;
        }
    return out;
}

std::vector<DescriptorIndex::Best> DescriptorIndex::scan(const cv::Mat& q, std::size_t from,
                                                         std::size_t to) const {
    std::vector<Best> out(static_cast<std::size_t>(q.rows));
    if (to - from < 2) return out;
    std::vector<std::vector<cv::DMatch>> knn;
    cv::BFMatcher(cv::NORM_L2).knnMatch(q, rows_.rowRange(int(from), int(to)), knn, 2);
    for (std::size_t i = 0; i < knn.size(); ++i) {
        if (knn[i].size() < 2) continue;
        out[i] = {knn[i][0].trainIdx + static_cast<int>(from), knn[i][0].distance,
                  knn[i][1].distance};
    }
    return out;
}

std::vector<IndexMatch> DescriptorIndex::match(const cv::Mat& frame_descriptors, float ratio,
                                               const std::vector<char>& wanted, int recheck,
                                               int min_votes) const {
    std::vector<IndexMatch> out;
    if (!usable(frame_descriptors)) return out;
    const std::size_t targets = first_row_.size() - 1;
    const std::vector<Nearest> nearest = search(frame_descriptors);
    // Votes: the ratio test over the nearest rows of all targets.
    std::vector<int> votes(targets, 0);
    for (const Nearest& n : nearest)
        if (n.row[1] >= 0 && n.distance[0] < ratio * n.distance[1] && wanted[owner(n.row[0])])
            ++votes[owner(n.row[0])];
    std::vector<std::size_t> candidates;
    for (std::size_t t = 0; t < targets; ++t)
        if (votes[t] >= min_votes) candidates.push_back(t);
    std::stable_sort(candidates.begin(), candidates.end(),
                     [&](std::size_t a, std::size_t b) { return votes[a] > votes[b]; });
    if (candidates.size() > static_cast<std::size_t>(std::max(0, recheck)))
        candidates.resize(static_cast<std::size_t>(std::max(0, recheck)));
    std::vector<char> rechecked(targets, 0);
    for (std::size_t t : candidates)
        rechecked[t] = 1;
    // The other targets keep the ratio test over the nearest rows found,
    // less those of the rechecked targets.
    for (std::size_t i = 0; i < nearest.size(); ++i) {
        std::array<int, 2> row{-1, -1};
        std::array<float, 2> distance{};
        std::size_t found = 0;
        for (std::size_t k = 0; k < kNear && found < 2; ++k) {
            const int r = nearest[i].row[k];
            if (r < 0 || rechecked[owner(r)]) continue;
            row[found] = r, distance[found] = nearest[i].distance[k], ++found;
        }
        if (found == 2 && wanted[owner(row[0])] && distance[0] < ratio * distance[1])
            out.push_back({int(i), owner_[std::size_t(row[0])], feature_[std::size_t(row[0])]});
    }
    // A rechecked target's rows are all searched and the ratio test taken
    // within them; a match must also be nearer than the nearest row of any
    // other target that the vote found.
    for (std::size_t t : candidates) {
        const std::vector<Best> best = scan(frame_descriptors, first_row_[t], first_row_[t + 1]);
        for (std::size_t i = 0; i < best.size(); ++i) {
            const Best& b = best[i];
            if (b.row < 0 || !(b.first < ratio * b.second)) continue;
            float other = std::numeric_limits<float>::max();
            for (std::size_t k = 0; k < kNear; ++k)
                if (nearest[i].row[k] >= 0 && owner(nearest[i].row[k]) != t) {
                    other = nearest[i].distance[k];
                    break;
                }
            if (b.first < other)
                out.push_back({int(i), static_cast<int>(t), feature_[std::size_t(b.row)]});
        }
    }
    return out;
}

std::vector<IndexMatch> DescriptorIndex::match_target(const cv::Mat& frame_descriptors, float ratio,
                                                      std::size_t target) const {
    std::vector<IndexMatch> out;
    if (target + 1 >= first_row_.size() || !usable(frame_descriptors)) return out;
    const std::vector<Best> best =
        scan(frame_descriptors, first_row_[target], first_row_[target + 1]);
    for (std::size_t i = 0; i < best.size(); ++i)
        if (best[i].row >= 0 && best[i].first < ratio * best[i].second)
            out.push_back({int(i), static_cast<int>(target), feature_[std::size_t(best[i].row)]});
    return out;
}

}  // namespace tracking
