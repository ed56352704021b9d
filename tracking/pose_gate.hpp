#pragma once
// Which of the tracker's quads may place a target's content: one rule, kept
// per target by the runtime feed (see docs/tracking.md, "Trusted poses").
//
// A found target's quad of a camera frame is trusted when it is
//   - a quad a flat picture can make (sane_quad: finite, convex, not
//     mirrored, sides of at least the tracker's minimum, no corner sharper
//     than about 10 degrees, so no degenerate area),
//   - near-affine: each pair of opposite sides within 2:1 (a picture seen
//     so steeply that one edge looks twice the other is not tracked well),
//   - no jump: after taking out the shift of its centre, its corners moved
//     from the last trusted quad by at most 12 % of that quad's mean side
//     per camera frame between them.
// An untrusted quad reaches no pose, and while a target is found but its
// quad is untrusted or missing its content is not drawn. Measured on the
// demo clip: real motion changes shape by at most 7.5 % a frame and keeps
// sides within 1.3:1; the quads of a picture leaving the view that this
// refuses change by 15-53 % or reach 2.4:1 and more.

#include <optional>

#include "tracking/target_model.hpp"
#include "tracking/tracker.hpp"

namespace tracking {

inline constexpr double kMaxOppositeSideRatio = 2.0;
inline constexpr double kMaxShapeChangePerFrame = 0.12;

// The rule's first two parts: a quad that can be a picture's, near-affine.
bool plausible_quad(const Quad& q, double min_side);

// How far `q`'s corners moved from `before`'s after taking out the shift of
// their mean, as a share of `before`'s mean side.
double shape_change(const Quad& before, const Quad& q);

class PoseGate {
public:
    // Whether this camera frame's result may place the target's content.
    // Call once per camera frame.
    bool admit(const TargetResult& result, double min_side);

private:
    std::optional<Quad> trusted_;  // the last trusted quad while found
    int frames_since_ = 0;         // camera frames since it
};

}  // namespace tracking
