/*
 * Enables a scene's tracking, then reports one target as seen at a fixed pose. Setting up ends
 * with a submit, so the target is already held in that same frame.
 */
#include "app/run/preview_feed.hpp"

#include <vector>

#include "app/run/preview_shell.hpp"
#include "host/object.hpp"
#include "tracking/runtime_feed.hpp"

namespace app {

void PreviewFeed::begin() {
    host::Scene* scene = runtime_.scenes().active();
    if (scene == nullptr) return;
    skip_onboarding(*scene, registry_);
    std::vector<host::TrackingBehaviour*> trackers;
    scene->find_components(trackers, true);
    for (host::TrackingBehaviour* t : trackers)
        t->set_enabled(true);
    // Enabling a behaviour does not activate its object, so tracking can still be off here; the
    // target is submitted all the same.
    if (!runtime_.ar().tracking())
        runtime_.log().error("error: preview: no active object of scene \"" + scene->name() +
                             "\" carries a TrackingBehaviour, so " + target_ + " is never found");
    submit();
}

void PreviewFeed::submit() {
    runtime_.ar().set_in_view(target_, true);
    runtime_.ar().set_pose_trusted(target_, true);
    tracking::place_target(runtime_, target_, pose_);
}

}  // namespace app
