#pragma once
// A picture file as it looks printed: where it is transparent the paper's
// white shows, not whatever colour the file stores under a zero alpha
// (often black, which would hide black lettering drawn on transparency).

#include <filesystem>

#include <opencv2/core.hpp>

namespace tracking {

// Whether the file is a PNG whose header declares an alpha channel (grey
// or colour with alpha). Reads only the header.
bool png_declares_alpha(const std::filesystem::path& file);

// An 8- or 16-bit BGRA picture laid on white, as 8-bit BGR.
cv::Mat on_paper(const cv::Mat& bgra);

}  // namespace tracking
