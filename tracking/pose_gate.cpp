/*
 * Decides frame by frame whether a found target's quad may be used, by its own shape and by its
 * change since the last quad that was accepted. Refused quads never become the reference, and
 * losing the target clears it.
 */
#include "tracking/pose_gate.hpp"

#include <algorithm>
#include <cmath>

#include "tracking/quad.hpp"

namespace tracking {

namespace {

double side(const Quad& q, std::size_t i) {
    const cv::Point2f d = q[(i + 1) % 4] - q[i];
    return std::hypot(double(d.x), double(d.y));
}

}  // namespace

bool plausible_quad(const Quad& q, double min_side) {
    if (!sane_quad(q, min_side)) return false;
    // Sides 0 and 2, then 1 and 3, are the opposite pairs.
    for (std::size_t i = 0; i < 2; ++i) {
        const double a = side(q, i), b = side(q, i + 2);
        if (std::max(a, b) > kMaxOppositeSideRatio * std::min(a, b)) return false;
    }
    return true;
}

double shape_change(const Quad& before, const Quad& q) {
    cv::Point2d shift(0, 0);
    for (std::size_t i = 0; i < 4; ++i)
        shift += cv::Point2d(q[i] - before[i]) / 4.0;
    double moved = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        const cv::Point2d d = cv::Point2d(q[i] - before[i]) - shift;
        moved += std::hypot(d.x, d.y) / 4.0;
    }
    return moved / mean_side(before);
}

bool PoseGate::admit(const TargetResult& result, double min_side) {
    if (result.state != TargetState::Found) {
        trusted_.reset();  // a new find starts afresh
        frames_since_ = 0;
        return false;
    }
    // Counted before the test, so the frame right after a trusted one is allowed 0.12. Each
    // refused frame widens the allowance: after two refusals the third frame may differ by 0.36.
    ++frames_since_;
    const bool trusted = result.located && result.pose &&
                         plausible_quad(result.corners, min_side) &&
                         (!trusted_ || shape_change(*trusted_, result.corners) <=
                                           kMaxShapeChangePerFrame * frames_since_);
    if (trusted) {
        trusted_ = result.corners;
        frames_since_ = 0;
    }
    return trusted;
}

}  // namespace tracking
