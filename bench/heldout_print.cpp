#include "heldout_print.hpp"

#include <cmath>
#include <numbers>

#include <opencv2/imgproc.hpp>

namespace bench::heldout {

namespace {

// Ink from 28 to 232 of 255, paper a little warm.
void ink_on_paper(cv::Mat& bgr) {
    bgr.convertTo(bgr, -1, (232.0 - 28.0) / 255.0, 28.0);
    cv::multiply(bgr, cv::Scalar(0.94, 0.98, 1.0), bgr);
}

// A soft bright patch in the upper right, as a lamp's reflection.
void glare(cv::Mat& bgr) {
    cv::Mat light(bgr.size(), CV_32F);
    const double cx = 0.68 * bgr.cols, cy = 0.3 * bgr.rows, sigma = 0.14 * bgr.cols;
    for (int y = 0; y < bgr.rows; ++y)
        for (int x = 0; x < bgr.cols; ++x) {
            const double r2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
            light.at<float>(y, x) = float(120.0 * std::exp(-r2 / (2 * sigma * sigma)));
        }
    cv::Mat f;
    bgr.convertTo(f, CV_32FC3);
    cv::Mat l3;
    cv::merge(std::vector<cv::Mat>{light, light, light}, l3);
    f += l3;
    f.convertTo(bgr, CV_8UC3);
}

// The middle moved by up to 2 % of the height, the borders not at all.
cv::Mat bend(const cv::Mat& bgr) {
    cv::Mat map_x(bgr.size(), CV_32F), map_y(bgr.size(), CV_32F);
    const double amount = 0.02 * bgr.rows;
    for (int y = 0; y < bgr.rows; ++y)
        for (int x = 0; x < bgr.cols; ++x) {
            const double u = double(x) / (bgr.cols - 1), v = double(y) / (bgr.rows - 1);
            const double d =
                amount * std::sin(std::numbers::pi * u) * std::sin(std::numbers::pi * v);
            map_x.at<float>(y, x) = float(x);
            map_y.at<float>(y, x) = float(y - d);
        }
    cv::Mat out;
    cv::remap(bgr, out, map_x, map_y, cv::INTER_LINEAR, cv::BORDER_REPLICATE);
    return out;
}

}  // namespace

cv::Mat as_printed(const cv::Mat& picture, bool bent) {
    cv::Mat out = bent ? bend(picture) : picture.clone();
    ink_on_paper(out);
    glare(out);
    return out;
}

}  // namespace bench::heldout
