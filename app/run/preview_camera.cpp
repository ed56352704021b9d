#include "app/run/preview_camera.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <vector>

#include "app/run/clip_camera.hpp"
#include "app/run/preview_shell.hpp"
#include "host/ar.hpp"
#include "host/object.hpp"
#include "host/renderer.hpp"
#include "tracking/runtime_feed.hpp"

namespace app {

namespace {

// The camera the renderer draws the scene with first; null when none is up.
const host::Camera* scene_camera(const host::Scene& scene) {
    std::vector<host::Camera*> cameras;
    scene.find_components(cameras, false);
    for (const host::Camera* c : cameras)
        if (c->active_and_enabled()) return c;
    return nullptr;
}

// Makes every ImageTarget of `target` active and enabled, with the objects
// above it, so that the tracker's found reaches it; true when one was not.
bool make_targets_active(const host::Scene& scene, const std::string& target) {
    std::vector<host::ImageTarget*> targets;
    scene.find_components(targets, true);
    bool changed = false;
    for (host::ImageTarget* t : targets) {
        if (t->targetName != target || t->active_and_enabled()) continue;
        std::vector<host::Object*> line;  // the object and its ancestors, top first
        for (host::Object* o = &t->object(); o != nullptr; o = o->parent())
            line.insert(line.begin(), o);
        for (host::Object* o : line)
            o->set_active(true);
        t->set_enabled(true);
        changed = true;
    }
    return changed;
}

// Nearer than the camera's near clip plane a part of the content would be
// cut away; the default distance keeps the whole print this much beyond it.
constexpr double kNearClipMargin = 1.1;

}  // namespace

PreviewCamera::PreviewCamera(ScriptedRun& run, GlDrawing& gl, const host::TypeRegistry& registry,
                             PreviewRequest request, cv::Size frame,
                             std::function<void(const std::string&)> found)
    : runtime_(run.runtime()),
      gl_(gl),
      registry_(registry),
      request_(std::move(request)),
      frame_(frame),
      found_(std::move(found)) {
    run.set_drawing(*this);
}

void PreviewCamera::prepare(double time, StageTimes& times) {
    // Before frame 0 no scene is up yet: the preview begins inside the frame.
    if (posted_begin_)
        hold_target();
    else
        runtime_.post([this] { begin(); });
    posted_begin_ = true;
    gl_.prepare(time, times);
}

std::shared_ptr<const render::Picture> PreviewCamera::draw(StageTimes& times) {
    if (!shown_ && !picture_.empty()) {
        gl_.show_camera_image(picture_);
        shown_ = true;
    }
    return gl_.draw(times);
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
    if (make_targets_active(*scene, target))
        runtime_.log().info("note: preview: " + target +
                            "'s ImageTarget was inactive or disabled; made active for the preview");
    const bool tracking = runtime_.ar().tracking();
    if (!tracking)
        runtime_.log().error("error: preview: no active object of scene \"" + scene->name() +
                             "\" carries a TrackingBehaviour, so " + target + " is never found");
    hold_print(scene_camera(*scene));
    hold_target();
    if (found_ && tracking) found_("found " + target);
}

void PreviewCamera::hold_print(const host::Camera* camera) {
    const bool usable_fov =
        camera != nullptr && camera->fieldOfView > 0.0f && camera->fieldOfView < 180.0f;
    const double fov = usable_fov ? camera->fieldOfView : tracking::Camera::kDefaultFovDeg;
    const double near = camera != nullptr ? camera->nearClip : 0.0;
    const cv::Matx33d intrinsics = camera_matching_renderer(frame_, fov).matrix(frame_);
    const PrintedPicture& print = request_.print;
    // How far the turned print reaches toward the camera from its centre.
    PreviewPose centred = request_.pose;
    centred.distance_m = 0.0;
    const double reach = -nearest_corner(print, tracker_pose(centred, 0.0));
    const double fitting = half_frame_distance(print.width_m, intrinsics(0, 0), frame_.width);
    pose_ = tracker_pose(request_.pose, std::max(fitting, near * kNearClipMargin + reach));
    if (const double nearest = nearest_corner(print, pose_); nearest < near)
        runtime_.log().info(fmt::format(
            "warning: preview: the print comes within {:.3f} m of the camera, nearer than its "
            "nearClip {:.3f} m: content there is cut away",
            nearest, near));
    std::string problem;
    if (auto drawn = virtual_print(print, pose_, intrinsics, frame_, problem))
        picture_ = std::move(*drawn);
    else
        runtime_.log().error("error: preview: " + problem);
}

void PreviewCamera::hold_target() {
    const std::string& target = request_.target;
    runtime_.ar().set_in_view(target, true);
    runtime_.ar().set_pose_trusted(target, true);
    tracking::place_target(runtime_, target, pose_);
}

}  // namespace app
