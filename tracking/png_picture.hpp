#pragma once
// PNG target pictures, decoded with libpng the way the tracker has always
// seen them: grey through libpng's own RGB-to-grey step (0.299, 0.587,
// truncated, in linear light when the file states a gamma), 16 bits cut to
// 8, palettes and low bit depths expanded. A file that declares alpha is
// given whole instead, as BGRA, for laying on paper.

#include <optional>
#include <string_view>

#include <opencv2/core.hpp>

namespace tracking {

struct PngHeader {
    cv::Size size;
    bool alpha = false;  // grey or colour with an alpha channel
};

// Whether `bytes` start with the PNG signature.
bool is_png(std::string_view bytes);

// Nothing when `bytes` are no PNG or libpng refuses its header.
std::optional<PngHeader> png_header(std::string_view bytes);

// CV_8U grey, or when the file declares alpha CV_8UC4 / CV_16UC4 BGRA;
// nothing when libpng fails on the file.
std::optional<cv::Mat> decode_png(std::string_view bytes);

}  // namespace tracking
