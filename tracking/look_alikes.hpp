#pragma once
// Pictures of one build that the tracker cannot tell apart. It sees grey
// only, at a working size, and normalises brightness and contrast away: the
// same picture twice, at another size, or differing only in colour, tint or
// exposure, gives it the same features, and then neither can be found (the
// ratio test over all targets refuses every feature that has an equally
// near neighbour in another target).
//
// Each picture is reduced to a 32 x 32 grey thumbnail, centred and scaled
// to unit length; two pictures look alike when their aspect ratios agree
// within 3 % and their thumbnails correlate above 0.98. Unrelated
// photographs stay below 0.9; a picture against its own tinted, darkened or
// rescaled copy is above 0.99.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <opencv2/core.hpp>

namespace tracking {

inline constexpr double kLookAlikeCorrelation = 0.98;

// Index pairs (i < j) of `images` (grey or colour) that look alike.
std::vector<std::pair<std::size_t, std::size_t>> find_look_alikes(
    const std::vector<cv::Mat>& images);

// One "warning: ..." line for `arprint check` per look-alike pair of the
// named image files; files that cannot be read are left out (the quality
// lines name them).
std::vector<std::string> look_alike_warnings(
    const std::vector<std::pair<std::string, std::filesystem::path>>& targets);
// The same for pictures already read: `names[i]` is `images[i]`'s target
// (an empty image is left out).
std::vector<std::string> look_alike_warnings(const std::vector<std::string>& names,
                                             const std::vector<cv::Mat>& images);

}  // namespace tracking
