/*
 * Turns each camera frame into per-target view state and object placement. While the AR session is
 * tracking, submit runs the tracker, passes each result through that target's gate and hands
 * admitted poses to place_target, which composes them with the camera's transform. Otherwise
 * clear_all feeds the gates lost results. Gates, models and results share one index, so their
 * orders must agree.
 */
#include "tracking/runtime_feed.hpp"

#include <opencv2/calib3d.hpp>

#include "host/runtime.hpp"

namespace tracking {

host::Quat host_rotation(const Pose& pose) {
    cv::Matx33d r;
    cv::Rodrigues(pose.rvec, r);
    // F R F with F = diag(1, -1, 1): negate the entries that mix y with x or z.
    glm::mat3 m;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            // A quarter turn about z has r(1, 0) = 1 and r(0, 1) = -1; both flip, reversing the
            // turn. Mirroring on both sides keeps the determinant at +1, so a quaternion can still
            // hold the result.
            const double sign = ((row == 1) != (col == 1)) ? -1.0 : 1.0;
            m[col][row] = static_cast<float>(sign * r(row, col));  // glm is column-major
        }
    return glm::normalize(glm::quat_cast(m));
}

host::Vec3 host_position(const Pose& pose) {
    return {static_cast<float>(pose.tvec[0]), static_cast<float>(-pose.tvec[1]),
            static_cast<float>(pose.tvec[2])};
}

void RuntimeFeed::submit(const cv::Mat& frame, double dt) {
    if (!runtime_.ar().tracking()) {
        // Reset only on the change from running to stopped; clear_all repeats on every stopped
        // frame.
        if (was_running_) tracker_.reset();
        was_running_ = false;
        clear_all();
        return;
    }
    was_running_ = true;
    const FrameResult& result = tracker_.process(frame, dt);
    if (!result.error.empty()) runtime_.log().error("error: tracking: " + result.error);
    const auto& models = tracker_.models();
    for (std::size_t t = 0; t < models.size(); ++t) {
        const TargetResult& r = result.targets[t];
        const bool found = r.state == TargetState::Found;
        const bool trusted = gates_[t].admit(r, tracker_.settings().min_quad_side);
        runtime_.ar().set_in_view(models[t].name, found);
        // False only for a found target whose pose the gate refused; a target not found counts as
        // trusted.
        runtime_.ar().set_pose_trusted(models[t].name, trusted || !found);
        if (trusted) place_target(runtime_, models[t].name, *r.pose);
    }
}

void RuntimeFeed::clear_all() {
    const TargetResult lost;
    for (std::size_t t = 0; t < gates_.size(); ++t) {
        gates_[t].admit(lost, tracker_.settings().min_quad_side);
        runtime_.ar().set_in_view(tracker_.models()[t].name, false);
        runtime_.ar().set_pose_trusted(tracker_.models()[t].name, true);
    }
}

void place_target(host::Runtime& runtime, std::string_view target, const Pose& pose) {
    host::Scene* scene = runtime.scenes().active();
    if (scene == nullptr) return;
    std::vector<host::TrackingBehaviour*> cameras;
    scene->find_components(cameras, false);
    const host::TrackingBehaviour* camera = nullptr;
    for (const auto* c : cameras)
        if (camera == nullptr && c->active_and_enabled()) camera = c;
    if (camera == nullptr) return;
    const host::Transform& eye = camera->object().transform();
    const host::Quat rotation = eye.rotation() * host_rotation(pose);
    // The offset is in camera axes, so it is turned before being added: an unrotated eye at (1, 0,
    // 0) and tvec (0, 0.2, 1) give (1, -0.2, 1).
    const host::Vec3 position = eye.position() + eye.rotation() * host_position(pose);
    std::vector<host::ImageTarget*> targets;
    scene->find_components(targets, true);
    for (host::ImageTarget* t : targets) {
        if (t->targetName != target) continue;
        t->object().transform().set_position(position);
        t->object().transform().set_rotation(rotation);
    }
}

}  // namespace tracking
