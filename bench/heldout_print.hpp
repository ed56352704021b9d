#pragma once
// A picture as it looks printed and lying on a table, beyond what the
// camera look adds: ink on paper (no true black, no true white, a warm
// paper), a glare of the room's light on part of it, and, when `bent`, a
// gentle bow that moves its middle while its corners stay in the plane.

#include <opencv2/core.hpp>

namespace bench::heldout {

// `picture` (BGR) as printed; the same size, its corners where they were.
cv::Mat as_printed(const cv::Mat& picture, bool bent);

}  // namespace bench::heldout
