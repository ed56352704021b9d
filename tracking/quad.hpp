#pragma once
// Quads and homographies: projecting corners and refusing quads no real
// picture can make.

#include <opencv2/core.hpp>

#include "tracking/target_model.hpp"

namespace tracking {

Quad project(const cv::Matx33d& h, const Quad& q);
cv::Point2f project(const cv::Matx33d& h, cv::Point2f p);

// A quad a flat picture seen from the front can make: finite, convex, the
// same winding as the picture (not mirrored), every side at least
// `min_side` pixels and no corner sharper than about 10 degrees.
bool sane_quad(const Quad& q, double min_side);

// Mean length of the quad's sides.
double mean_side(const Quad& q);

// The area two convex quads share, as a share of the smaller one's area.
double overlap_share(const Quad& a, const Quad& b);

// Mean distance between corresponding corners.
double mean_corner_error(const Quad& a, const Quad& b);

// Bounding box of the quad grown by `margin` of its size, clipped to `frame`.
cv::Rect region_around(const Quad& q, double margin, cv::Size frame);

}  // namespace tracking
