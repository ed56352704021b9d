#pragma once
// A photograph's EXIF orientation: how the camera held it, and the turn or
// flip that shows it upright (as every photo viewer, and the tracker's
// reading of a JPEG, does).

#include <string_view>

#include <opencv2/core.hpp>

namespace tracking {

// The orientation (1 to 8) an APP1 segment's TIFF structure gives, `tiff`
// being the segment after its six-byte "Exif\0\0" header; 1 (upright) when
// it gives none or is malformed.
int exif_orientation(std::string_view tiff);

// `picture` as orientation `orientation` says it is seen upright.
cv::Mat turn_upright(const cv::Mat& picture, int orientation);

}  // namespace tracking
