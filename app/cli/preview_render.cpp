/*
 * Prepares a render that needs no session script, by showing one target's content on a virtual
 * print of its picture. The flags fill a target name and a pose, and render_source_refusal()
 * checks the combination. preview_script() then stands in for the script with just a rate and an
 * end time. plan_preview() finds the target and loads its picture into a plan, from which
 * open_preview() builds the camera once there is a run and a GL drawing.
 */
#include "app/cli/preview_render.hpp"

#include <opencv2/imgcodecs.hpp>

#include "app/cli/command.hpp"
#include "app/run/preview_target.hpp"
#include "host/printable.hpp"

namespace app {

CLI::Option* add_preview_flags(CLI::App& render, CLI::Option& script, std::string& target,
                               PreviewPose& pose) {
    CLI::Option* preview =
        render
            .add_option("--preview", target,
                        "Instead of a script: TARGET's content on a virtual print of its picture, "
                        "found on frame 0")
            ->type_name("TARGET")
            ->excludes(&script);
    // Parsing goes through a local result, so a malformed value raises the parser's own error and
    // leaves `pose` untouched.
    render
        .add_option_function<std::string>(
            "--pose",
            [&pose](const std::string& text) {
                std::string problem;
                const auto parsed = parse_preview_pose(text, problem);
                if (!parsed) throw CLI::ValidationError("--pose", problem);
                pose = *parsed;
            },
            "The print's pose for --preview: tilt and yaw in degrees, distance in metres "
            "(default 0,0 at half the frame's width)")
        ->type_name("TILT,YAW[,DIST]")
        ->needs(preview);
    return preview;
}

std::string render_source_refusal(bool script, const std::optional<PreviewOptions>& preview,
                                  const FrameSelection& frames) {
    // Only the case of neither source is tested; the parser already rejects both together through
    // excludes().
    if (!script && !preview)
        return "render needs --script S (a session script) or --preview TARGET";
    if (preview && frames.last && *frames.last >= kMaxRunFrames)
        return "--frames: expected a last frame below " + std::to_string(kMaxRunFrames) +
               " for --preview, found " + std::to_string(*frames.last);
    return {};
}

SessionScript preview_script(const FrameSelection& frames) {
    SessionScript script;
    script.fps = kPreviewFps;
    // An explicit last frame wins. Otherwise the run goes on to the default last frame, or to the
    // first selected frame if that lies later, so that the selected frame is reached.
    const std::uint64_t last =
        frames.last.value_or(std::max(frames.first, kPreviewDefaultLastFrame));
    // The end is in seconds, and the cast keeps the fraction: at a rate of 30, frame 45 would end
    // at 1.5, not 1.
    script.end = static_cast<double>(last) / kPreviewFps;
    return script;
}

std::optional<PreviewPlan> plan_preview(const scenefile::Content& content,
                                        const PreviewOptions& options, std::ostream& err,
                                        int& exit_code) {
    // Prints the reason, sets the exit code and returns the empty result in one step. `exit_code`
    // is written only on refusal. An unknown target is a usage error, while a scene or picture
    // that cannot serve is a failed run.
    const auto refuse = [&](const std::string& why, int code) {
        err << "error: --preview " << host::printable(options.target) << ": " << why << '\n';
        exit_code = code;
        return std::nullopt;
    };
    std::string problem;
    const auto target = find_preview_target(content, options.target, problem);
    if (!target) return refuse(problem, kExitUsage);
    if (!scene_tracks(content, target->scene))
        return refuse("its scene " + content.scenes[static_cast<std::size_t>(target->scene)].file +
                          " has no TrackingBehaviour (the AR camera's), so nothing would find it",
                      kExitFailed);
    const scenefile::TargetSpec& spec = *target->spec;
    const auto file = content.root.resolve(spec.image);
    cv::Mat picture;
    // imread returns an empty picture instead of throwing when it cannot read a file. An
    // unresolved path leaves the picture empty too, so the one check below covers both.
    if (file.path) picture = cv::imread(file.path->string(), cv::IMREAD_COLOR);
    if (picture.empty())
        return refuse("its picture " + host::printable(spec.image) + " could not be read" +
                          (file.refusal.empty() ? "" : ": " + file.refusal),
                      kExitFailed);
    PreviewPlan plan{target->scene, {spec.name, {picture, spec.width}, options.pose}};
    // A distance left to the default follows the scene's camera, known once
    // the run is up: PreviewCamera::begin checks it then.
    if (options.pose.distance_m) {
        const std::string refusal =
            pose_refusal(plan.request.print, tracker_pose(options.pose, 0.0));
        if (!refusal.empty()) {
            // Does not use refuse(), because the flag to blame is --pose and not --preview.
            err << "error: --pose: " << refusal << '\n';
            exit_code = kExitUsage;
            return std::nullopt;
        }
    }
    return plan;
}

std::unique_ptr<PreviewCamera> open_preview(ScriptedRun& run, GlDrawing& gl,
                                            const host::TypeRegistry& registry,
                                            const PreviewPlan& plan,
                                            const render::RenderOptions& picture,
                                            PlayerEvents* listener) {
    // The callback keeps the raw listener pointer, which may be null but must otherwise outlive
    // the camera. Text the camera passes on reaches the listener as a frame event.
    return std::make_unique<PreviewCamera>(run, gl, registry, plan.request,
                                           cv::Size(picture.width, picture.height),
                                           [listener](const std::string& found) {
                                               if (listener != nullptr)
                                                   listener->frame_event(found);
                                           });
}

}  // namespace app
