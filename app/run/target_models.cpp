/*
 * Builds one tracking model per target, in build order, resolving the image path against the
 * content root and loading through the feature cache when there is one.
 */
#include "app/run/target_models.hpp"

#include "tracking/error.hpp"
#include "tracking/feature_cache.hpp"

namespace app {

std::vector<tracking::TargetModel> load_target_models(const scenefile::Content& content,
                                                      std::ostream& err) {
    const tracking::TrackerSettings settings;
    // May come back empty, in which case the images are loaded directly below; the same settings
    // are used either way.
    const auto cache = tracking::FeatureCache::user_default(
        [&err](const std::string& line) { err << "warning: " << line << '\n'; });
    std::vector<tracking::TargetModel> models;
    for (const auto& t : content.build.targets) {
        const auto resolved = content.root.resolve(t.image);
        // One unresolved image abandons the whole list, including models already loaded.
        if (!resolved.path)
            throw tracking::TrackingError("target \"" + scenefile::printable(t.name) + "\" image " +
                                          scenefile::printable(t.image) + ": " + resolved.refusal);
        models.push_back(cache ? cache->load(t.name, *resolved.path, t.width, settings)
                               : tracking::load_target(t.name, *resolved.path, t.width, settings));
    }
    return models;
}

}  // namespace app
