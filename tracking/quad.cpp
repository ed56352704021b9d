/*
 * Geometry on four-corner outlines: mapping them through a homography, rejecting impossible ones,
 * and measuring size, overlap, distance and bounds. Corners are taken in order and wrap from the
 * last to the first. A point that cannot be projected becomes NaN, which the sanity check refuses.
 */
#include "tracking/quad.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include <opencv2/imgproc.hpp>

namespace tracking {

cv::Point2f project(const cv::Matx33d& h, cv::Point2f p) {
    const cv::Vec3d v = h * cv::Vec3d(p.x, p.y, 1.0);
    // A third coordinate near zero puts the point at infinity, where the division means nothing.
    if (std::abs(v[2]) < 1e-12) return {NAN, NAN};
    return {static_cast<float>(v[0] / v[2]), static_cast<float>(v[1] / v[2])};
}

Quad project(const cv::Matx33d& h, const Quad& q) {
    Quad out;
    for (std::size_t i = 0; i < 4; ++i)
        out[i] = project(h, q[i]);
    return out;
}

bool sane_quad(const Quad& q, double min_side) {
    // sin(10 deg): flatter corners come from a degenerate homography.
    constexpr double kMinSine = 0.17;
    // Has to run first: comparisons with NaN are false, so a NaN corner would slip through both
    // refusals below.
    for (const auto& p : q)
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    for (std::size_t i = 0; i < 4; ++i) {
        const cv::Point2d a = q[i], b = q[(i + 1) % 4], c = q[(i + 2) % 4];
        const cv::Point2d e1 = b - a, e2 = c - b;
        const double l1 = std::hypot(e1.x, e1.y), l2 = std::hypot(e2.x, e2.y);
        if (l1 < min_side || l2 < min_side) return false;
        // Image y points down: the picture's corners run clockwise on screen,
        // which is a positive cross product here. A mirrored or twisted quad
        // has a corner with the other sign.
        if (e1.x * e2.y - e1.y * e2.x < kMinSine * l1 * l2) return false;
    }
    return true;
}

double mean_side(const Quad& q) {
    double sum = 0;
    for (std::size_t i = 0; i < 4; ++i)
        sum += std::hypot(double(q[(i + 1) % 4].x - q[i].x), double(q[(i + 1) % 4].y - q[i].y));
    return sum / 4.0;
}

double overlap_share(const Quad& a, const Quad& b) {
    const std::vector<cv::Point2f> pa(a.begin(), a.end()), pb(b.begin(), b.end());
    const double smaller = std::min(cv::contourArea(pa), cv::contourArea(pb));
    // Quads without area share nothing, and this keeps the division below from having a zero
    // divisor.
    if (!(smaller > 0)) return 0;
    std::vector<cv::Point2f> shared;
    return double(cv::intersectConvexConvex(pa, pb, shared)) / smaller;
}

double mean_corner_error(const Quad& a, const Quad& b) {
    double sum = 0;
    for (std::size_t i = 0; i < 4; ++i)
        sum += std::hypot(double(a[i].x - b[i].x), double(a[i].y - b[i].y));
    return sum / 4.0;
}

cv::Rect region_around(const Quad& q, double margin, cv::Size frame) {
    float x0 = q[0].x, x1 = q[0].x, y0 = q[0].y, y1 = q[0].y;
    for (const auto& p : q) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    const double mx = (x1 - x0) * margin, my = (y1 - y0) * margin;
    // Rounded outwards so no part of the grown box is lost. With margin 0.5, x from 200 to 300
    // grows to 150 to 350. The corners must be finite, since NaN has no integer value.
    const cv::Rect grown(cv::Point(int(std::floor(x0 - mx)), int(std::floor(y0 - my))),
                         cv::Point(int(std::ceil(x1 + mx)), int(std::ceil(y1 + my))));
    // A quad wholly outside the frame gives an empty rectangle, which callers have to expect.
    return grown & cv::Rect(cv::Point(0, 0), frame);
}

}  // namespace tracking
