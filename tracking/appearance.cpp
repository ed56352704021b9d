#include "tracking/appearance.hpp"

#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>

namespace tracking {

namespace {

// The copies' longer side, and the grid laid over them.
constexpr int kThumbSide = 96;
constexpr int kGrid = 6;
// A cell of the target's copy whose grey levels vary less than this is
// flat (paper, sky): it agrees with anything flat and says nothing.
constexpr double kMinCellDeviation = 6.0;
constexpr double kMinCorrelation = 0.5;
constexpr std::size_t kMinCells = 4;
// Both copies are blurred this much (thumbnail pixels), so a pose a pixel
// or two off still correlates.
constexpr double kBlurSigma = 1.0;

cv::Size thumb_size(cv::Size model) {
    const double s = double(kThumbSide) / std::max(model.width, model.height);
    return {std::max(8, int(std::lround(model.width * s))),
            std::max(8, int(std::lround(model.height * s)))};
}

double correlation(const cv::Mat& a, const cv::Mat& b) {
    cv::Scalar ma, sa, mb, sb;
    cv::meanStdDev(a, ma, sa);
    cv::meanStdDev(b, mb, sb);
    if (sa[0] < 1e-6 || sb[0] < 1e-6) return 0;
    const double cross = cv::mean((a - ma[0]).mul(b - mb[0]))[0];
    return cross / (sa[0] * sb[0]);
}

}  // namespace

AppearanceCheck::AppearanceCheck(const std::vector<TargetModel>& models)
    : models_(models), thumbs_(models.size()) {}

const AppearanceCheck::Thumb& AppearanceCheck::thumb(std::size_t t) {
    Thumb& th = thumbs_[t];
    if (!th.image.empty()) return th;
    const cv::Size size = thumb_size(models_[t].image.size());
    cv::Mat small;
    cv::resize(models_[t].image, small, size, 0, 0, cv::INTER_AREA);
    small.convertTo(th.image, CV_32F);
    cv::GaussianBlur(th.image, th.image, cv::Size(0, 0), kBlurSigma);
    for (int gy = 0; gy < kGrid; ++gy)
        for (int gx = 0; gx < kGrid; ++gx) {
            const cv::Rect cell(gx * size.width / kGrid, gy * size.height / kGrid,
                                (gx + 1) * size.width / kGrid - gx * size.width / kGrid,
                                (gy + 1) * size.height / kGrid - gy * size.height / kGrid);
            cv::Scalar m, s;
            cv::meanStdDev(th.image(cell), m, s);
            if (s[0] >= kMinCellDeviation) th.cells.push_back(cell);
        }
    return th;
}

double AppearanceCheck::agreement(std::size_t t, const cv::Mat& frame_grey, const cv::Matx33d& h) {
    const Thumb& th = thumb(t);
    if (th.cells.size() < kMinCells) return 1.0;
    // Warped at twice the copy's size and area-averaged down, so a picture
    // seen large is not aliased into the copy.
    const cv::Size size = th.image.size();
    const cv::Size twice(2 * size.width, 2 * size.height);
    const cv::Size model = models_[t].image.size();
    const cv::Matx33d to_model(double(model.width) / twice.width, 0, 0, 0,
                               double(model.height) / twice.height, 0, 0, 0, 1);
    cv::warpPerspective(frame_grey, warped_, h * to_model, twice,
                        cv::INTER_LINEAR | cv::WARP_INVERSE_MAP, cv::BORDER_CONSTANT, 0);
    cv::resize(warped_, small_, size, 0, 0, cv::INTER_AREA);
    small_.convertTo(small_, CV_32F);
    cv::GaussianBlur(small_, small_, cv::Size(0, 0), kBlurSigma);
    std::size_t agree = 0;
    for (const cv::Rect& cell : th.cells)
        agree += correlation(th.image(cell), small_(cell)) >= kMinCorrelation;
    return double(agree) / double(th.cells.size());
}

}  // namespace tracking
