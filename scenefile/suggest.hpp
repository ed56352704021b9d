#pragma once
// "did you mean" for misspelt names.

#include <string>
#include <string_view>
#include <vector>

namespace scenefile {

// The candidate closest to `name` by edit distance (case differences count
// half), or empty when none is close enough to be a plausible typo.
std::string closest_name(std::string_view name, const std::vector<std::string_view>& candidates);

// ", did you mean \"X\"?" or "" when there is no plausible candidate.
std::string did_you_mean(std::string_view name, const std::vector<std::string_view>& candidates);

}  // namespace scenefile
