#pragma once
// The per-frame tracker over a set of targets.
//
// A target that was located in the previous frame is followed with
// pyramidal KLT on its corner points and its homography refitted; when too
// few points survive it is looked for again by detection inside the region
// around its last quad. Every `refine_interval` frames (and after every
// detection) the homography is refined against the target image and the
// points re-seeded from it, so the quad does not keep the error of its
// first detection and KLT drift does not build up. Targets not located are
// detected in the whole frame while fewer than `max_tracked` are located:
// in every frame while none is located, and in every `detect_interval`-th
// frame while some are (with 3, a second picture entering the view while a
// first is tracked is searched for at most 2 frames late).
//
// Hysteresis: a target becomes found in the frame in which it has been
// located `found_after` (K) frames in a row, and lost in the frame of its
// `lost_after` (L)-th miss in a row. With K = 2, a target first seen in
// frame f is found in frame f + 1; with L = 4, a target last seen in frame
// g is lost in frame g + 4. A frame that is empty counts as a miss for
// every target.
//
// Corners are reported only for frames in which the target was located;
// while found they pass through the One-Euro filter, and the pose is
// solved from the reported corners.

#include <optional>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "tracking/appearance.hpp"
#include "tracking/camera.hpp"
#include "tracking/detector.hpp"
#include "tracking/exposure.hpp"
#include "tracking/one_euro.hpp"
#include "tracking/refine.hpp"
#include "tracking/settings.hpp"
#include "tracking/smeared_look.hpp"
#include "tracking/target_model.hpp"

namespace tracking {

enum class TargetState { Lost, Found };

struct TargetResult {
    TargetState state = TargetState::Lost;
    bool located = false;
    Quad corners{};  // frame pixels of the image's corners; valid when located
    std::optional<Pose> pose;
    int points = 0;  // inliers supporting the homography
};

struct FrameResult {
    std::vector<TargetResult> targets;  // in the order the targets were given
    std::string error;                  // set for a frame that could not be used
};

// Frames smaller than this on a side are not searched (ORB's pyramid needs room).
inline constexpr int kMinFrameSide = 64;

class Tracker {
public:
    Tracker(std::vector<TargetModel> models, TrackerSettings settings = {},
            Camera camera = Camera::from_fov(), IndexKind index = IndexKind::Auto);
    Tracker(const Tracker&) = delete;
    Tracker& operator=(const Tracker&) = delete;

    // Processes the next frame (grey or BGR), taken `dt` seconds after the
    // previous one.
    const FrameResult& process(const cv::Mat& frame, double dt);
    // Forgets every track: all targets lost, nothing located.
    void reset();

    const std::vector<TargetModel>& models() const { return models_; }
    const TrackerSettings& settings() const { return settings_; }
    const Detector& detector() const { return detector_; }

private:
    struct Track {
        bool located = false;
        bool found = false;
        int good = 0;
        int misses = 0;
        int since_refine = 0;
        cv::Matx33d h;  // model -> frame
        // The last frame-to-frame motion of a tracked picture (identity
        // after a detection): the next frame's points start from it.
        cv::Matx33d motion = cv::Matx33d::eye();
        std::vector<cv::Point2f> model_points, frame_points;
        std::size_t seeded = 0;  // points placed by the last seed
        QuadFilter filter;
    };

    void track_and_detect(const cv::Mat& grey);
    void follow(std::size_t t, const cv::Mat& grey, const std::vector<cv::Mat>& pyramid);
    // KLT moves the target's points into this frame and the homography is
    // refitted to those that hold; false when too few do.
    bool move_points(std::size_t t, const std::vector<cv::Mat>& pyramid);
    void detect_missing(const cv::Mat& grey);
    // While nothing is located in a frame smeared by motion, a few wanted
    // targets are matched against copies of them smeared the same way.
    void look_through_smear(const cv::Mat& grey, const FrameFeatures& features,
                            const std::vector<char>& wanted);
    // A detection's homography refined, then seeded, when the frame looks
    // like the target there.
    void place(std::size_t t, const cv::Matx33d& detected, const cv::Mat& grey);
    bool looks_like_target(std::size_t t, const cv::Mat& grey, const cv::Matx33d& h);
    // Whether another located target's quad covers most of `q`.
    bool taken_by_another(std::size_t t, const Quad& q) const;
    // A tracked pose's refinement is kept when it moves the quad by a few
    // pixels, or further only when the frame looks no less like the picture
    // after it.
    bool plausible_correction(std::size_t t, const cv::Mat& grey, const cv::Matx33d& tracked,
                              const cv::Matx33d& refined);
    void seed(std::size_t t, const cv::Matx33d& h, cv::Size frame);
    void report(std::size_t t, cv::Size frame, double dt);

    std::vector<TargetModel> models_;
    TrackerSettings settings_;
    Camera camera_;
    Detector detector_;
    Refiner refiner_;
    AppearanceCheck appearance_;
    SmearedLook smeared_;
    std::size_t next_smeared_ = 0;  // the first target the next smeared look tries
    std::vector<Track> tracks_;
    cv::Mat grey_, previous_;  // this frame and the last, swapped so their buffers are reused
    ExposureLeveller exposure_;
    cv::Mat levelled_;  // this frame at the brightness of those KLT followed before it
    std::vector<cv::Mat> pyramid_, previous_pyramid_;
    int since_detection_ = 0;  // frames since the last full-frame detection
    FrameResult result_;
};

}  // namespace tracking
