#pragma once
// Every tunable of the tracker in one place. The defaults are the values the
// bench (bench/tracking_bench.cpp) measured as the best trade-off; see
// docs/tracking.md for the figures.

namespace tracking {

struct OneEuroSettings {
    bool enabled = true;
    double min_cutoff = 1.0;  // Hz: smoothing when the picture is still
    double beta = 5.0;        // Hz of cutoff added per px/s of corner speed above the floor
    double d_cutoff = 30.0;   // Hz: cutoff of the speed estimate
    // px/s: a still picture's corners jitter at a few px/s; below this the
    // speed is taken for that noise and smoothed fully, above it the cutoff
    // rises fast, so a shaking hand is followed instead of lagged behind.
    double speed_floor = 5.0;
};

// The descriptor index's forest (above a few thousand rows): its trees, and
// the leaves a query visits. More of either finds more true nearest rows,
// at a cost that grows with both.
// Two trees and 32 leaves find the picture among 1000 targets as often as
// four trees and 48 or eight and 64 did on the bench, in two thirds of the
// query's time and with 20 MB less.
struct IndexSearch {
    int trees = 2;
    int checks = 32;
};

struct TrackerSettings {
    // Found after this many consecutive located frames, lost after this many
    // consecutive misses. With 60 fps frames, K = 2 reports a target in the
    // frame after the first one in which it was seen; L = 4 keeps it through
    // three frames of blur or occlusion.
    int found_after = 2;
    int lost_after = 4;

    // Detection: SIFT on the frame scaled by `frame_scale`, every feature
    // kept (a budget taken strongest-first goes to the clutter around a
    // picture), against `target_features` per target taken on the target
    // scaled to `target_detect_side`. 200 px rather than 320: a picture seen
    // at 15 % of the frame's width is 48 px wide in the half-size frame, and
    // a model of coarse features matches it and every larger view (the
    // refinement brings the fit to the frame's own pixels).
    double frame_scale = 0.5;
    float sift_contrast = 0.02f;  // below OpenCV's 0.04: prints are low in contrast
    int target_features = 250;
    int target_detect_side = 200;
    int target_max_side = 480;  // the refinement's image of a target
    float ratio = 0.8f;         // Lowe's ratio test
    int min_matches = 12;       // ratio-test matches before RANSAC is tried
    // Up to this many of the targets with the most ratio-test matches (at
    // least `recheck_votes`) are matched again against all their own
    // descriptors, in vote order, until one fits. Among 1000 targets a
    // picture under a strong tilt keeps 2-5 votes and chance gives a
    // distractor as many: rechecking the first alone lost 0.03 of recall,
    // three found no more than two. A fixed cap keeps the cost the same at
    // 20 targets as at 1000.
    int recheck = 2;
    // Targets with at least this many votes are a rival to a rechecked
    // target's matches (tracking/descriptor_index.hpp).
    int min_votes = 4;
    int min_inliers = 15;       // RANSAC inliers for a detection to count
    double ransac_px = 5.0;     // RANSAC reprojection threshold, frame pixels
    double min_quad_side = 12;  // frame pixels; smaller quads are refused

    // Tracking.
    int track_points = 150;      // KLT points per target
    int min_track_inliers = 12;  // below this, re-detect in the region
    int refine_interval = 5;     // frames between refinements while tracked
    int max_tracked = 4;         // targets tracked at once
    int detect_interval = 3;     // while tracking, search for the others every this many frames
    bool track = true;           // false: detect every frame (the baseline)

    OneEuroSettings filter;

    // The share of a target's textured cells the frame must correlate with
    // under a detection's or a track's homography (tracking/appearance.hpp).
    // Measured on the bench: the true pose keeps 0.47 or more with half the
    // picture covered and under the strongest motion blur; tracks that slid
    // off a small picture keep 0.06-0.32.
    double min_agreement = 0.4;

    IndexSearch index;

    // Targets with at least this many votes may be rechecked (`recheck`).
    int recheck_votes = 2;

    // Samples a side of the grid descriptor's window (tracking/grid_descriptor.hpp),
    // for targets and frames alike; 0 describes with SIFT's own histogram
    // instead, for comparison. 16 held the precision of SIFT's own and of
    // 20 or 24 on the bench; SIFT's own costs eight times as much a keypoint.
    int descriptor_grid = 16;
};

}  // namespace tracking
