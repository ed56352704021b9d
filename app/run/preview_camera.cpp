#include "app/run/preview_camera.hpp"

#include <vector>

#include "app/run/clip_camera.hpp"
#include "app/run/preview_shell.hpp"
#include "host/object.hpp"
#include "host/renderer.hpp"
#include "tracking/runtime_feed.hpp"

namespace app {

PreviewCamera::PreviewCamera(host::Runtime& runtime, const host::TypeRegistry& registry,
                             PreviewRequest request, cv::Size frame,
                             std::function<void(const std::string&)> found)
    : runtime_(runtime),
      registry_(registry),
      request_(std::move(request)),
      frame_(frame),
      found_(std::move(found)) {}

double PreviewCamera::vertical_fov() const {
    std::vector<host::Camera*> cameras;
    runtime_.scenes().active()->find_components(cameras, false);
    for (const host::Camera* c : cameras)
        if (c->active_and_enabled() && c->fieldOfView > 0.0f && c->fieldOfView < 180.0f)
            return c->fieldOfView;
    return tracking::Camera::kDefaultFovDeg;
}

void PreviewCamera::begin() {
    host::Scene* scene = runtime_.scenes().active();
    if (scene == nullptr) return;
    skip_onboarding(*scene, registry_);
    std::vector<host::TrackingBehaviour*> trackers;
    scene->find_components(trackers, true);
    for (host::TrackingBehaviour* t : trackers)
        t->set_enabled(true);
    const std::string& target = request_.target;
    if (!runtime_.ar().tracking())
        runtime_.log().error("error: preview: no active object of scene \"" + scene->name() +
                             "\" carries a TrackingBehaviour, so " + target + " is never found");
    const cv::Matx33d intrinsics = camera_matching_renderer(frame_, vertical_fov()).matrix(frame_);
    pose_ = tracker_pose(
        request_.pose, half_frame_distance(request_.print.width_m, intrinsics(0, 0), frame_.width));
    std::string problem;
    if (auto print = virtual_print(request_.print, pose_, intrinsics, frame_, problem))
        picture_ = std::move(*print);
    else
        runtime_.log().error("error: preview: " + problem);
    before_frame();
    if (found_) found_("found " + target);
}

void PreviewCamera::before_frame() {
    const std::string& target = request_.target;
    runtime_.ar().set_in_view(target, true);
    runtime_.ar().set_pose_trusted(target, true);
    tracking::place_target(runtime_, target, pose_);
}

}  // namespace app
