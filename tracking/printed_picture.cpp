/*
 * Tells from a PNG's first 26 bytes whether it declares alpha, and blends a BGRA picture over
 * white in floating point.
 */
#include "tracking/printed_picture.hpp"

#include <array>
#include <cstring>
#include <fstream>

#include <opencv2/imgproc.hpp>

namespace tracking {

bool png_declares_alpha(const std::filesystem::path& file) {
    // The signature, then the IHDR chunk: length, type, width, height, bit
    // depth, colour type (offset 25).
    static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::array<char, 26> head{};
    std::ifstream in(file, std::ios::binary);
    // A file that cannot be opened or is shorter than 26 bytes ends here as false.
    if (!in.read(head.data(), head.size())) return false;
    if (std::memcmp(head.data(), kSignature, sizeof kSignature) != 0) return false;
    if (std::memcmp(head.data() + 12, "IHDR", 4) != 0) return false;
    const auto colour_type = static_cast<unsigned char>(head[25]);
    // Type 4 is grey with alpha, 6 is colour with alpha; a palette file (type 3) gives false even
    // if its entries carry transparency.
    return colour_type == 4 || colour_type == 6;
}

cv::Mat on_paper(const cv::Mat& bgra) {
    CV_Assert(bgra.channels() == 4);
    const double full = bgra.depth() == CV_16U ? 65535.0 : 255.0;
    cv::Mat picture;
    bgra.convertTo(picture, CV_32F, 1.0 / full);
    cv::Mat colour, alpha;
    cv::cvtColor(picture, colour, cv::COLOR_BGRA2BGR);
    cv::extractChannel(picture, alpha, 3);
    cv::Mat paper(picture.size(), CV_32FC3, cv::Scalar::all(1.0));
    cv::Mat blended;
    // Black at alpha 0 becomes 1.0, which is 255 below; at alpha 0.25 it becomes 0.75, about 191.
    cv::blendLinear(colour, paper, alpha, 1.0f - alpha, blended);
    cv::Mat out;
    blended.convertTo(out, CV_8U, 255.0);
    return out;
}

}  // namespace tracking
