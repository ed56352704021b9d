#pragma once
// The tracker's models of a build's targets, alike for every command that
// tracks: from the user's feature cache when there is one, and a target
// whose image cannot be read refuses the run.

#include <ostream>
#include <vector>

#include "scenefile/content.hpp"
#include "tracking/target_model.hpp"

namespace app {

// Throws tracking::TrackingError naming the target and why. A cached file
// that cannot be used is a warning on `err`, and rebuilt.
std::vector<tracking::TargetModel> load_target_models(const scenefile::Content& content,
                                                      std::ostream& err);

}  // namespace app
