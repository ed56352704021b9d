#include "tracking/detector.hpp"

#include <algorithm>
#include <cmath>

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

#include "tracking/quad.hpp"

namespace tracking {

Detector::Detector(const std::vector<TargetModel>& models, const TrackerSettings& settings,
                   IndexKind index)
    : models_(models), settings_(settings), extractor_(settings, 0) {
    index_.build(models, index, settings.index);
}

FrameFeatures Detector::extract(const cv::Mat& grey) const {
    const double scale = settings_.frame_scale;
    cv::Mat small;
    if (scale > 0.0 && scale < 1.0) {
        cv::resize(grey, small, cv::Size(), scale, scale, cv::INTER_AREA);
    } else {
        grey.copyTo(small);
    }
    FrameFeatures f = extractor_.extract(small);
    // Back to frame pixels, taking the pixel centres' shift into account.
    const double up_x = double(grey.cols) / small.cols, up_y = double(grey.rows) / small.rows;
    for (auto& k : f.keypoints)
        k.pt = {static_cast<float>((k.pt.x + 0.5) * up_x - 0.5),
                static_cast<float>((k.pt.y + 0.5) * up_y - 0.5)};
    return f;
}

namespace {

// A picture too small for the reduced frame (messi5 at 15 % of the width is
// 48 px wide there) leaves too few matches to fit a homography, but those
// it leaves lie close together and agree on one similarity of the model.
// The densest window of matches (its half side a share of the frame's
// width; 80 px at 640) is taken, and when at least kMinClusterVotes of its
// matches fit one similarity within kClusterFitPx, it is searched again at
// full resolution in a square of kFineRegion of the frame's width around
// it: room for a picture of up to about a fifth of the width, which is
// where the reduced frame starts to hold one. Clutter leaves windows of
// 5-11 chance matches in most frames, but never more than 3 of them fit a
// similarity on the bench's target-free frames; messi5 and sudoku at 15 %
// leave 8 and 5. The search costs about half the reduced frame's, and is
// paid only in frames where nothing was found and such a cluster is seen.
constexpr double kClusterHalfWindow = 0.125;
constexpr int kMinClusterVotes = 4;
constexpr double kClusterFitPx = 4.0;
constexpr double kFineRegion = 0.3;

struct Cluster {
    cv::Point2f centre;
    int votes = 0;
};

// The window with the most frame points, and how many of its matches one
// similarity (turn, scale, shift) of the model holds.
Cluster densest_cluster(const std::vector<cv::Point2f>& model_points,
                        const std::vector<cv::Point2f>& frame_points, float half) {
    std::vector<std::size_t> members, best_members;
    for (const auto& p : frame_points) {
        members.clear();
        for (std::size_t i = 0; i < frame_points.size(); ++i)
            if (std::abs(frame_points[i].x - p.x) <= half &&
                std::abs(frame_points[i].y - p.y) <= half)
                members.push_back(i);
        if (members.size() > best_members.size()) std::swap(members, best_members);
    }
    Cluster c;
    if (best_members.size() < 2) return c;
    std::vector<cv::Point2f> from, to;
    cv::Point2f sum(0, 0);
    for (std::size_t i : best_members) {
        from.push_back(model_points[i]);
        to.push_back(frame_points[i]);
        sum += frame_points[i];
    }
    c.centre = sum / float(to.size());
    std::vector<unsigned char> inliers;
    if (!cv::estimateAffinePartial2D(from, to, inliers, cv::RANSAC, kClusterFitPx).empty())
        c.votes = cv::countNonZero(inliers);
    return c;
}

}  // namespace

void Detector::add_matches(const std::vector<IndexMatch>& matches, const FrameFeatures& features,
                           std::vector<PointPairs>& pairs) const {
    for (const auto& m : matches) {
        const auto t = static_cast<std::size_t>(m.target);
        pairs[t].model.push_back(
            models_[t].keypoints[static_cast<std::size_t>(m.target_feature)].pt);
        pairs[t].frame.push_back(features.keypoints[static_cast<std::size_t>(m.frame_feature)].pt);
    }
}

bool Detector::worth_fitting(std::size_t matches) const {
    // Fewer matches than the inliers a detection needs cannot fit, and
    // RANSAC's 2000 rounds on 12-20 chance matches cost 2-7 ms.
    return static_cast<int>(matches) >= std::max(settings_.min_matches, settings_.min_inliers);
}

void Detector::recheck_in_vote_order(const FrameFeatures& features,
                                     const DescriptorIndex::Query& query,
                                     const std::vector<char>& wanted, Matching& m) const {
    // Among many targets the vote is close (a picture under a strong tilt
    // keeps few matches of it, chance gives a distractor as many), so the
    // best-voted are matched again in vote order until one fits. One that
    // fits takes its frame features from the vote's matches of the others.
    for (const std::size_t t :
         index_.candidates(query, wanted, settings_.recheck_votes, settings_.recheck)) {
        m.rechecked[t] = 1;
        const std::vector<IndexMatch> own = index_.recheck(features.descriptors, query, t);
        add_matches(own, features, m.pairs);
        if (worth_fitting(own.size()))
            m.found[t] = fit(models_[t], m.pairs[t].model, m.pairs[t].frame);
        if (!m.found[t]) continue;
        for (const IndexMatch& match : own)
            m.claimed[static_cast<std::size_t>(match.frame_feature)] = 1;
        return;
    }
}

std::vector<std::optional<Detection>> Detector::detect(const cv::Mat& grey,
                                                       const FrameFeatures& features,
                                                       const std::vector<char>& wanted,
                                                       bool look_closer) const {
    Matching m;
    m.found.resize(models_.size());
    m.pairs.resize(models_.size());
    m.rechecked.assign(models_.size(), 0);
    m.claimed.assign(features.keypoints.size(), 0);
    const auto query = index_.vote(features.descriptors, settings_.ratio, settings_.min_votes);
    if (!query.usable()) return m.found;
    recheck_in_vote_order(features, query, wanted, m);
    add_matches(index_.vote_matches(query, wanted, m.rechecked, m.claimed), features, m.pairs);
    for (std::size_t t = 0; t < models_.size(); ++t) {
        if (m.rechecked[t] || !worth_fitting(m.pairs[t].model.size())) continue;
        m.found[t] = fit(models_[t], m.pairs[t].model, m.pairs[t].frame);
    }
    if (look_closer &&
        std::none_of(m.found.begin(), m.found.end(), [](const auto& d) { return d.has_value(); }))
        look_closer_at_cluster(grey, m);
    return m.found;
}

void Detector::look_closer_at_cluster(const cv::Mat& grey, Matching& m) const {
    // The densest cluster of any target's matches, if one stands out, is
    // looked at again at full resolution.
    const auto half = static_cast<float>(kClusterHalfWindow * grey.cols);
    std::size_t best_target = 0;
    Cluster best;
    for (std::size_t t = 0; t < models_.size(); ++t) {
        const Cluster c = densest_cluster(m.pairs[t].model, m.pairs[t].frame, half);
        if (c.votes > best.votes) best = c, best_target = t;
    }
    if (best.votes < kMinClusterVotes) return;
    const int side = static_cast<int>(kFineRegion * grey.cols);
    const cv::Rect region =
        cv::Rect(cv::Point(int(best.centre.x) - side / 2, int(best.centre.y) - side / 2),
                 cv::Size(side, side)) &
        cv::Rect(cv::Point(0, 0), grey.size());
    m.found[best_target] = detect_in_region(best_target, grey, region);
}

std::optional<Detection> Detector::detect_in_region(std::size_t target, const cv::Mat& grey,
                                                    cv::Rect region) const {
    if (region.width < kMinRegionSide || region.height < kMinRegionSide) return std::nullopt;
    const TargetModel& model = models_[target];
    // Every feature of the region, as in the whole frame: clutter inside
    // the region would take a strongest-first budget there too. A region of
    // at most a quarter of the frame is searched at full resolution, for no
    // more than the reduced frame costs: a small picture has its features
    // there.
    const FrameFeatures f = 4 * region.area() <= grey.size().area()
                                ? extractor_.extract(grey(region))
                                : extract(grey(region));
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
