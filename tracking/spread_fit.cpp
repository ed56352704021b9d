#include "tracking/spread_fit.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include <opencv2/calib3d.hpp>

namespace tracking {

namespace {

// A model is fitted only when its corners swing by at most this much per
// pixel of noise on the points; otherwise one with fewer degrees of freedom.
// A picture fully in view swings by 0.6-2 (its points clumped or spread);
// half covered, by 4-80.
constexpr double kMaxSwing = 3.0;

using Corners = std::array<cv::Point2d, 4>;

// Scales points about the corners' centre to about unit size, so the
// normal equations below stay well conditioned.
cv::Matx33d normaliser(const Corners& corners) {
    const cv::Point2d mid = 0.25 * (corners[0] + corners[1] + corners[2] + corners[3]);
    const double s = 2.0 / std::max(1.0, cv::norm(corners[2] - corners[0]));
    return {s, 0, -s * mid.x, 0, s, -s * mid.y, 0, 0, 1};
}

cv::Point2d apply(const cv::Matx33d& m, cv::Point2d p) {
    const cv::Vec3d q = m * cv::Vec3d(p.x, p.y, 1);
    return {q[0] / q[2], q[1] / q[2]};
}

// The largest standard deviation, per unit of noise on the points, of the
// corners a least-squares fit places: `rows(p)` is the fit's 2 x P Jacobian
// of a point's image with respect to its P parameters.
template <int P, class Rows>
double swing(const std::vector<cv::Point2d>& points, const Corners& corners, Rows&& rows) {
    if (points.size() * 2 < std::size_t(P) + 2) return INFINITY;
    cv::Matx<double, P, P> normal = cv::Matx<double, P, P>::zeros();
    for (const auto& p : points) {
        const cv::Matx<double, 2, P> j = rows(p);
        normal += j.t() * j;
    }
    cv::Matx<double, P, P> inverse;
    if (cv::invert(normal, inverse, cv::DECOMP_SVD) == 0) return INFINITY;
    double worst = 0;
    for (const auto& c : corners) {
        const cv::Matx<double, 2, P> j = rows(c);
        const cv::Matx22d cov = j * inverse * j.t();
        worst = std::max(worst, std::sqrt(std::max(0.0, cov(0, 0) + cov(1, 1))));
    }
    return worst;
}

std::vector<cv::Point2d> kept(const std::vector<cv::Point2f>& points,
                              const std::vector<unsigned char>& mask, const cv::Matx33d& n) {
    std::vector<cv::Point2d> out;
    for (std::size_t i = 0; i < points.size(); ++i)
        if (mask[i]) out.push_back(apply(n, points[i]));
    return out;
}

Corners normalised(const Corners& c, const cv::Matx33d& n) {
    return {apply(n, c[0]), apply(n, c[1]), apply(n, c[2]), apply(n, c[3])};
}

double homography_swing(const std::vector<cv::Point2f>& from,
                        const std::vector<unsigned char>& mask, const cv::Matx33d& h,
                        const Corners& corners) {
    const cv::Matx33d n = normaliser(corners);
    cv::Matx33d g = h * n.inv();
    g *= 1.0 / g(2, 2);
    return swing<8>(kept(from, mask, n), normalised(corners, n), [&](cv::Point2d p) {
        const cv::Vec3d q = g * cv::Vec3d(p.x, p.y, 1);
        const double u = q[0] / q[2], v = q[1] / q[2], w = q[2];
        return cv::Matx<double, 2, 8>(p.x / w, p.y / w, 1 / w, 0, 0, 0, -u * p.x / w, -u * p.y / w,
                                      0, 0, 0, p.x / w, p.y / w, 1 / w, -v * p.x / w, -v * p.y / w);
    });
}

double affine_swing(const std::vector<cv::Point2f>& seen, const std::vector<unsigned char>& mask,
                    const Corners& corners) {
    const cv::Matx33d n = normaliser(corners);
    return swing<6>(kept(seen, mask, n), normalised(corners, n), [](cv::Point2d p) {
        return cv::Matx<double, 2, 6>(p.x, p.y, 1, 0, 0, 0, 0, 0, 0, p.x, p.y, 1);
    });
}

cv::Matx33d lifted(const cv::Mat& affine) {
    const cv::Matx23d a(affine);
    return {a(0, 0), a(0, 1), a(0, 2), a(1, 0), a(1, 1), a(1, 2), 0, 0, 1};
}

}  // namespace

std::optional<PointFit> fit_by_spread(const std::vector<cv::Point2f>& from,
                                      const std::vector<cv::Point2f>& to,
                                      const std::optional<cv::Matx33d>& held, cv::Size picture,
                                      double ransac_px, int iterations) {
    PointFit fit;
    const cv::Mat h =
        cv::findHomography(from, to, cv::RANSAC, ransac_px, fit.inliers, iterations, 0.995);
    if (h.empty()) return std::nullopt;
    fit.h = cv::Matx33d(h);
    const double w = picture.width, hh = picture.height;
    const Corners model{cv::Point2d(0, 0), {w, 0}, {w, hh}, {0, hh}};
    const double full = homography_swing(from, fit.inliers, fit.h, model);
    fit.swing = full;
    if (!held || full <= kMaxSwing) return fit;
    const cv::Matx33d& prior = *held;
    // The perspective the prior gives is kept: an affine change of where it
    // puts the points, or a similarity change when even that swings.
    std::vector<cv::Point2f> seen;
    cv::perspectiveTransform(from, seen, cv::Matx33f(prior));
    const Corners at{apply(prior, model[0]), apply(prior, model[1]), apply(prior, model[2]),
                     apply(prior, model[3])};
    PointFit change;
    change.held = true;
    change.swing = full;
    const cv::Mat affine = cv::estimateAffine2D(seen, to, change.inliers, cv::RANSAC, ransac_px,
                                                std::size_t(iterations));
    if (!affine.empty() && affine_swing(seen, change.inliers, at) <= kMaxSwing) {
        change.h = lifted(affine) * prior;
        return change;
    }
    const cv::Mat similar = cv::estimateAffinePartial2D(seen, to, change.inliers, cv::RANSAC,
                                                        ransac_px, std::size_t(iterations));
    if (similar.empty()) return fit;
    change.h = lifted(similar) * prior;
    return change;
}

}  // namespace tracking
