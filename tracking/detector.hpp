#pragma once
// Finding targets in a frame from nothing: features of the reduced frame
// (SIFT's keypoints, the grid descriptor: tracking/features.hpp),
// ratio-test matches through the descriptor index, a RANSAC homography per
// target with enough matches and a sanity check of its quad. The caller
// refines what is found (tracking/refine.hpp).

#include <optional>
#include <vector>

#include <opencv2/core.hpp>

#include "tracking/descriptor_index.hpp"
#include "tracking/features.hpp"
#include "tracking/settings.hpp"
#include "tracking/target_model.hpp"

namespace tracking {

struct Detection {
    cv::Matx33d h;  // model pixels -> frame pixels
    int inliers = 0;
};

// Regions smaller than this on a side are not searched.
inline constexpr int kMinRegionSide = 32;

class Detector {
public:
    Detector(const std::vector<TargetModel>& models, const TrackerSettings& settings,
             IndexKind index = IndexKind::Auto);

    // Features of a frame (or part of one) in its own pixels.
    FrameFeatures extract(const cv::Mat& grey) const;
    // One entry per target: a detection for wanted targets that were found.
    // `features` are those of `grey`. With `look_closer`, when nothing is
    // found in them, the densest cluster of one target's matches is searched
    // again at full resolution (a picture too small for the reduced frame).
    // The tracker asks for it only while nothing is located: a located
    // picture holds such clusters for any look-alike of it.
    std::vector<std::optional<Detection>> detect(const cv::Mat& grey, const FrameFeatures& features,
                                                 const std::vector<char>& wanted,
                                                 bool look_closer) const;
    // Looks for one target inside `region` only (after tracking failed
    // there, or around a cluster of its matches); a region of at most a
    // quarter of the frame at full resolution.
    std::optional<Detection> detect_in_region(std::size_t target, const cv::Mat& grey,
                                              cv::Rect region) const;
    // A homography of target `target` fitted to matches found elsewhere
    // (tracking/smeared_look.hpp), checked as a detection's is.
    std::optional<Detection> fit_matches(std::size_t target,
                                         const std::vector<cv::Point2f>& model_points,
                                         const std::vector<cv::Point2f>& frame_points) const {
        return fit(models_[target], model_points, frame_points);
    }
    const DescriptorIndex& index() const { return index_; }

private:
    // Matched point pairs of one target: model pixels, frame pixels.
    struct PointPairs {
        std::vector<cv::Point2f> model, frame;
    };
    // One detection's state: per target its detection and matches, which
    // targets were rechecked, which frame features a found one took.
    struct Matching {
        std::vector<std::optional<Detection>> found;
        std::vector<PointPairs> pairs;
        std::vector<char> rechecked, claimed;
    };
    bool worth_fitting(std::size_t matches) const;
    void add_matches(const std::vector<IndexMatch>& matches, const FrameFeatures& features,
                     std::vector<PointPairs>& pairs) const;
    void recheck_in_vote_order(const FrameFeatures& features, const DescriptorIndex::Query& query,
                               const std::vector<char>& wanted, Matching& m) const;
    // A picture too small for the reduced frame: the densest cluster of one
    // target's matches searched again at full resolution.
    void look_closer_at_cluster(const cv::Mat& grey, Matching& m) const;
    std::optional<Detection> fit(const TargetModel& model,
                                 const std::vector<cv::Point2f>& model_points,
                                 const std::vector<cv::Point2f>& frame_points) const;

    const std::vector<TargetModel>& models_;
    TrackerSettings settings_;
    FeatureExtractor extractor_;
    DescriptorIndex index_;
};

}  // namespace tracking
