#include "tracking/smear.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <opencv2/imgproc.hpp>

namespace tracking {

namespace {

// The estimate works on copies this long on their longer side.
constexpr int kSmallSide = 120;
// The view's gradient energy along the smear against across it, relative
// to the model's: above this the view is taken as unsmeared.
constexpr double kMaxAnisotropy = 0.6;
constexpr double kAngleStep = 7.5;
// Lengths tried, in small-copy pixels.
constexpr double kMaxLength = 0.2;  // of the copy's longer side
constexpr double kLengthStep = 1;
// A smear shorter than this many small-copy pixels changes nothing.
constexpr double kMinLength = 1.5;
// A frame whose fine-to-coarse gradient energy along one direction is
// below this share of that across it is taken as smeared (the camera's own
// smear of a pixel or two, in half size, stays above it).
constexpr double kFrameSmear = 0.7;
// A smear is taken only when the model smeared by it is this much nearer
// the view than the sharp model (mean squared difference): a picture seen
// at a steep tilt or half covered differs from its model unevenly too.
constexpr double kMinGain = 0.6;

struct Tensor {
    double xx = 0, xy = 0, yy = 0;
    double along(double rad) const {
        const double c = std::cos(rad), s = std::sin(rad);
        return c * c * xx + 2 * c * s * xy + s * s * yy;
    }
};

Tensor structure(const cv::Mat& f, const cv::Mat& mask) {
    cv::Mat gx, gy;
    cv::Sobel(f, gx, CV_32F, 1, 0);
    cv::Sobel(f, gy, CV_32F, 0, 1);
    cv::Mat xx = gx.mul(gx), yy = gy.mul(gy), xy = gx.mul(gy);
    if (!mask.empty()) {
        cv::Mat m;
        mask.convertTo(m, CV_32F, 1.0 / 255);
        xx = xx.mul(m), yy = yy.mul(m), xy = xy.mul(m);
    }
    return {cv::sum(xx)[0], cv::sum(xy)[0], cv::sum(yy)[0]};
}

// The direction in which `energy` is weakest against `reference`, and that
// ratio as a share of the strongest direction's.
struct Weakest {
    double angle_deg = 0, share = 1;
};

Weakest weakest(const Tensor& energy, const Tensor& reference) {
    double lowest = INFINITY, highest = 0, angle = 0;
    for (double deg = 0; deg < 180; deg += kAngleStep) {
        const double rad = deg * std::numbers::pi / 180.0;
        const double r = energy.along(rad) / std::max(1e-9, reference.along(rad));
        if (r < lowest) lowest = r, angle = deg;
        highest = std::max(highest, r);
    }
    // A flat image has no direction.
    return {angle, highest > 1e-9 ? lowest / highest : 1.0};
}

cv::Mat line_kernel(double length, double angle_deg) {
    const int k = std::max(3, int(std::ceil(length)) | 1);
    cv::Mat kernel = cv::Mat::zeros(k, k, CV_32F);
    const double a = angle_deg * std::numbers::pi / 180.0;
    const cv::Point2d c(k / 2, k / 2), d(std::cos(a) * length / 2, std::sin(a) * length / 2);
    // Sampled densely along the segment, bilinearly, so short and slanted
    // smears keep their length.
    const int steps = std::max(2, int(std::ceil(length * 4)));
    for (int i = 0; i <= steps; ++i) {
        const cv::Point2d p = c - d + (2.0 * i / steps) * d;
        const int x0 = int(std::floor(p.x)), y0 = int(std::floor(p.y));
        const double fx = p.x - x0, fy = p.y - y0;
        for (int dy = 0; dy <= 1; ++dy)
            for (int dx = 0; dx <= 1; ++dx) {
                const int x = std::clamp(x0 + dx, 0, k - 1), y = std::clamp(y0 + dy, 0, k - 1);
                kernel.at<float>(y, x) += float((dx ? fx : 1 - fx) * (dy ? fy : 1 - fy));
            }
    }
    kernel /= cv::sum(kernel)[0];
    return kernel;
}

double difference(const cv::Mat& a, const cv::Mat& b, const cv::Mat& mask) {
    cv::Mat d;
    cv::absdiff(a, b, d);
    d = d.mul(d);
    return mask.empty() ? cv::mean(d)[0] : cv::mean(d, mask)[0];
}

}  // namespace

std::optional<Smear> estimate_smear(const cv::Mat& model, const cv::Mat& view, const cv::Mat& mask,
                                    double seen_side) {
    // At most the resolution the frame saw the picture at: a small picture's
    // view is blurred by its upsampling alike in every direction.
    const double side = std::clamp(seen_side, 32.0, double(kSmallSide));
    const double scale = side / std::max(model.cols, model.rows);
    cv::Mat m, v, small_mask;
    cv::resize(model, m, cv::Size(), scale, scale, cv::INTER_AREA);
    cv::resize(view, v, cv::Size(), scale, scale, cv::INTER_AREA);
    m.convertTo(m, CV_32F);
    v.convertTo(v, CV_32F);
    if (!mask.empty()) {
        cv::resize(mask, small_mask, m.size(), 0, 0, cv::INTER_NEAREST);
        cv::erode(small_mask, small_mask, cv::Mat(), cv::Point(-1, -1), 2);
    }
    const Weakest w = weakest(structure(v, small_mask), structure(m, small_mask));
    if (!(w.share < kMaxAnisotropy)) return std::nullopt;
    const double angle = w.angle_deg;
    const double sharp = difference(m, v, small_mask);
    double best_length = 0, best_difference = sharp;
    cv::Mat blurred;
    for (double len = 2; len <= kMaxLength * side; len += kLengthStep) {
        cv::filter2D(m, blurred, -1, line_kernel(len, angle));
        const double d = difference(blurred, v, small_mask);
        if (d < best_difference) best_difference = d, best_length = len;
    }
    if (best_length < kMinLength || best_difference > kMinGain * sharp) return std::nullopt;
    return Smear{angle, best_length / scale};
}

std::optional<FrameSmear> frame_smear(const cv::Mat& grey) {
    cv::Mat fine, coarse;
    cv::resize(grey, fine, cv::Size(), 0.5, 0.5, cv::INTER_AREA);
    fine.convertTo(fine, CV_32F);
    cv::GaussianBlur(fine, coarse, cv::Size(0, 0), 2.0);
    cv::resize(coarse, coarse, cv::Size(), 0.5, 0.5, cv::INTER_AREA);
    const Weakest w = weakest(structure(fine, cv::Mat()), structure(coarse, cv::Mat()));
    if (!(w.share < kFrameSmear)) return std::nullopt;
    return FrameSmear{w.angle_deg};
}

void smear(const cv::Mat& image, const Smear& s, cv::Mat& out) {
    cv::filter2D(image, out, -1, line_kernel(s.length, s.angle_deg), cv::Point(-1, -1), 0,
                 cv::BORDER_REFLECT_101);
}

}  // namespace tracking
