#include "tracking/grid_descriptor.hpp"

#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>

namespace tracking {

namespace {

constexpr int kCells = 4;  // a side
constexpr int kOrientations = 8;
constexpr int kPadded = kCells + 2;  // the histogram with a cell of spill-over on each side
constexpr int kValues = kCells * kCells * kOrientations;
// The window spans the four cells and half a cell around them: samples
// there still give part of their vote to the outer cells.
constexpr float kWindowCells = kCells + 1;
// A cell is three times the keypoint's scale, and SIFT's keypoint size is
// twice its scale.
constexpr float kCellPerSize = 1.5f;
constexpr float kClip = 0.2f;  // no one gradient dominates: a lit edge or a glare
constexpr float kToBytes = 512.0f;
// Levels below this side hold nothing a keypoint could be described from.
constexpr int kMinLevelSide = 8;
// The finest level's blur: SIFT's finest keypoints (found on the image
// doubled) have a scale of 0.8 of the image's pixels.
constexpr float kFirstSigma = 0.8f;
// A third of an octave between levels, as in SIFT's own scale space: with
// half an octave, the blur of the level a keypoint is described at strayed
// further from its scale, and motion blur and noise cost 4-10 points.
constexpr int kStepsPerOctave = 3;
// The level blurred to 0.7 of the keypoint's scale: the samples lie 0.94
// of the scale apart (16 a side) and the central differences over two of
// them smooth the gradients further, as SIFT's over its pixels of an image
// blurred to the scale. On the bench 0.5-1.0 held the conditions alike;
// 0.5 told pictures apart better among 1000 targets (recall 0.62 against
// 0.59, SIFT's own 0.64) but lost frames of a swept picture in the unit
// tests (0.6 of a half-covered one), which 0.7 holds; half an octave
// between levels instead of a third lost motion blur at any blur.
constexpr float kBlurShare = 0.7f;
constexpr float kPi = 3.14159265f;

// atan2 as an angle in [0, 2 pi), within 2e-4 rad (a 4000th of a bin): a
// polynomial and selects the compiler can vectorise, where std::atan2 is a
// call a value.
inline float turn_of(float y, float x) {
    const float ax = std::abs(x), ay = std::abs(y);
    const float a = std::min(ax, ay) / (std::max(ax, ay) + 1e-20f);
    const float s = a * a;
    float r = ((-0.0464964749f * s + 0.15931422f) * s - 0.327622764f) * s * a + a;
    r = ay > ax ? 0.5f * kPi - r : r;
    r = x < 0 ? kPi - r : r;
    return y < 0 ? 2 * kPi - r : r;
}

// The histogram's bins to whole numbers 0..255 as SIFT stores them:
// normalised, clipped, normalised again.
void normalise(const float* hist, float* out) {
    for (int r = 0; r < kCells; ++r)
        for (int c = 0; c < kCells; ++c)
            std::copy_n(hist + ((r + 1) * kPadded + c + 1) * kOrientations, kOrientations,
                        out + (r * kCells + c) * kOrientations);
    float sum = 0;
    for (int i = 0; i < kValues; ++i)
        sum += out[i] * out[i];
    const float clip = kClip * std::sqrt(sum);
    sum = 0;
    for (int i = 0; i < kValues; ++i) {
        out[i] = std::min(out[i], clip);
        sum += out[i] * out[i];
    }
    const float scale = kToBytes / std::max(std::sqrt(sum), 1e-7f);
    for (int i = 0; i < kValues; ++i)
        out[i] = std::min(255.0f, float(int(out[i] * scale + 0.5f)));  // rounded: never negative
}

}  // namespace

// Buffers for one keypoint at a time, made once a call.
struct GridDescriber::Scratch {
    std::vector<float> patch, magnitude, bin, fx, fy;
    std::vector<int> at;  // each sample's pixel above and left, as an offset
};

DescriptorPyramid::DescriptorPyramid(const cv::Mat& grey) {
    if (grey.empty() || std::min(grey.cols, grey.rows) < 2) return;
    const float ratio = std::pow(2.0f, 1.0f / float(kStepsPerOctave));
    cv::Mat base;
    grey.convertTo(base, CV_32F);
    // An image is taken to be blurred by half a pixel already, as SIFT
    // takes it.
    cv::GaussianBlur(base, base, cv::Size(), std::sqrt(kFirstSigma * kFirstSigma - 0.25f));
    for (int octave = 0;; ++octave) {
        levels_.push_back({base, octave});
        float sigma = kFirstSigma;
        for (int k = 1; k < kStepsPerOctave; ++k) {
            cv::Mat next;
            cv::GaussianBlur(levels_.back().image, next, cv::Size(),
                             sigma * std::sqrt(ratio * ratio - 1));
            sigma *= ratio;
            levels_.push_back({next, octave});
        }
        const cv::Mat& last = levels_.back().image;
        if (std::min(last.cols, last.rows) / 2 < kMinLevelSide) break;
        // pyrDown's own blur (1 px) takes the last level's (1.27 px) to
        // twice kFirstSigma before halving: the next octave's first level.
        cv::pyrDown(last, base);
    }
}

const DescriptorPyramid::Level& DescriptorPyramid::level_for(float sigma) const {
    const float steps = float(kStepsPerOctave) * std::log2(std::max(sigma, 1e-3f) / kFirstSigma);
    const long k = std::clamp(std::lround(steps), 0l, long(levels_.size()) - 1);
    return levels_[std::size_t(k)];
}

GridDescriber::GridDescriber(int grid) : grid_(std::max(grid, 4)) {
    // Each sample's place in cells from the window's centre, and so its
    // bins and weights along one axis: the same for every keypoint and for
    // both axes.
    const float cells_per_sample = kWindowCells / float(grid_);
    axis_.resize(std::size_t(grid_));
    for (int k = 0; k < grid_; ++k) {
        const float x = (float(k) + 0.5f) * cells_per_sample - 0.5f * kWindowCells;
        // Bin coordinates: cell c's centre at c, so a sample between two
        // centres votes for both.
        const float bin = x + 0.5f * (kCells - 1), first = std::floor(bin), f = bin - first;
        // SIFT's window, a Gaussian of half the descriptor's width, is the
        // product of one along each axis.
        const float g = std::exp(-x * x / (0.5f * kCells * kCells));
        axis_[std::size_t(k)] = {int(first) + 1, g * (1 - f), g * f};
    }
}

cv::Mat GridDescriber::describe(const DescriptorPyramid& pyramid,
                                const std::vector<cv::KeyPoint>& keypoints) const {
    cv::Mat out(int(keypoints.size()), kValues, CV_32F, cv::Scalar(0));
    if (pyramid.empty()) return out;
    const auto n = std::size_t(grid_), m = n + 2;
    Scratch scratch{std::vector<float>(m * m), std::vector<float>(n * n), std::vector<float>(n * n),
                    std::vector<float>(m * m), std::vector<float>(m * m), std::vector<int>(m * m)};
    for (std::size_t i = 0; i < keypoints.size(); ++i)
        describe_one(pyramid, keypoints[i], scratch, out.ptr<float>(int(i)));
    return out;
}

namespace {

// Where the grid falls in a level, turned by the keypoint's angle.
struct Placement {
    float cx = 0, cy = 0;  // the keypoint, in the level's pixels
    float cs = 0, sn = 0;  // one sample's step along the grid's rows, turned
};

// The m x m samples of `image` on the turned grid, bilinear: where each
// falls first (a loop the compiler vectorises), then the reads. Samples
// off the image take its border.
void sample(const cv::Mat& image, const Placement& g, int m, float* fx, float* fy, int* at,
            float* patch) {
    const float half = 0.5f * float(m - 1);
    const float max_x = float(image.cols - 1), max_y = float(image.rows - 1);
    const float max_x0 = float(image.cols - 2), max_y0 = float(image.rows - 2);
    const auto stride = image.step1();
    for (int i = 0; i < m; ++i) {
        const float v = float(i) - half;
        for (int j = 0; j < m; ++j) {
            const float u = float(j) - half;
            const float x = std::clamp(g.cx + u * g.cs - v * g.sn, 0.0f, max_x);
            const float y = std::clamp(g.cy + u * g.sn + v * g.cs, 0.0f, max_y);
            const float x0 = std::min(float(int(x)), max_x0), y0 = std::min(float(int(y)), max_y0);
            const int s = i * m + j;
            fx[s] = x - x0, fy[s] = y - y0;
            at[s] = int(y0) * int(stride) + int(x0);
        }
    }
    const float* pixels = image.ptr<float>();
    for (int s = 0; s < m * m; ++s) {
        const float* p = pixels + at[s];
        const float top = p[0] + fx[s] * (p[1] - p[0]);
        const float bottom = p[stride] + fx[s] * (p[stride + 1] - p[stride]);
        patch[s] = top + fy[s] * (bottom - top);
    }
}

// Central differences along the grid's rows and columns: gradients
// relative to the keypoint's angle, as magnitudes and orientation bins.
void gradients(const float* patch, int n, float* magnitude, float* bin) {
    constexpr float kBinsPerRad = kOrientations / (2 * kPi);
    const int m = n + 2;
    for (int i = 0; i < n; ++i) {
        const float* row = patch + (i + 1) * m + 1;
        for (int j = 0; j < n; ++j) {
            const float gx = row[j + 1] - row[j - 1], gy = row[j + m] - row[j - m];
            magnitude[std::size_t(i * n + j)] = std::sqrt(gx * gx + gy * gy);
            bin[std::size_t(i * n + j)] = turn_of(gy, gx) * kBinsPerRad;
        }
    }
}

}  // namespace

void GridDescriber::describe_one(const DescriptorPyramid& pyramid, const cv::KeyPoint& k,
                                 Scratch& scratch, float* out) const {
    // A keypoint no detector gives (not finite) keeps a row of zeros.
    if (!std::isfinite(k.pt.x) || !std::isfinite(k.pt.y) || !std::isfinite(k.size) ||
        !std::isfinite(k.angle))
        return;
    const int n = grid_;
    // The keypoint's scale is half its size.
    const float spacing = kWindowCells * kCellPerSize * k.size / float(n);
    const DescriptorPyramid::Level& level = pyramid.level_for(kBlurShare * 0.5f * k.size);
    const float unit = 1.0f / float(1 << level.octave), turn = k.angle * (kPi / 180.0f);
    const Placement g{(k.pt.x + 0.5f) * unit - 0.5f, (k.pt.y + 0.5f) * unit - 0.5f,
                      std::cos(turn) * spacing * unit, std::sin(turn) * spacing * unit};
    // A sample more each side for the differences.
    sample(level.image, g, n + 2, scratch.fx.data(), scratch.fy.data(), scratch.at.data(),
           scratch.patch.data());
    gradients(scratch.patch.data(), n, scratch.magnitude.data(), scratch.bin.data());
    float hist[kPadded * kPadded * kOrientations] = {};
    vote(scratch.magnitude.data(), scratch.bin.data(), hist);
    normalise(hist, out);
}

void GridDescriber::vote(const float* magnitude, const float* bin, float* hist) const {
    // A row at a time into the row's column bins, then the row into its
    // two row bins: the trilinear spread with half the scattered adds.
    constexpr int kRowBins = kPadded * kOrientations;
    const int n = grid_;
    for (int i = 0; i < n; ++i) {
        float row[kRowBins] = {};
        for (int j = 0; j < n; ++j) {
            const std::size_t s = std::size_t(i * n + j);
            const int o0 = int(bin[s]);
            const float f = bin[s] - float(o0);
            const int a = o0 & (kOrientations - 1), b = (o0 + 1) & (kOrientations - 1);
            const float hi = magnitude[s] * f, lo = magnitude[s] - hi;
            const Axis& x = axis_[std::size_t(j)];
            float* h = row + x.bin * kOrientations;
            h[a] += x.first * lo, h[b] += x.first * hi;
            h[kOrientations + a] += x.second * lo, h[kOrientations + b] += x.second * hi;
        }
        const Axis& y = axis_[std::size_t(i)];
        float* above = hist + y.bin * kRowBins;
        for (int q = 0; q < kRowBins; ++q) {
            above[q] += y.first * row[q];
            above[kRowBins + q] += y.second * row[q];
        }
    }
}

}  // namespace tracking
