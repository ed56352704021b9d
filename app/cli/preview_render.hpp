#pragma once
// `render CONTENT --preview TARGET [--pose tilt,yaw[,distance]]`: the
// target's content on a virtual print of its picture, from the found event
// on, without a script or a clip. What it changes in a render:
//
// - the script: none is read; the run plays no inputs at 60 fps up to the
//   last frame of --frames (frames 0 to 180, 3 s, when --frames gives no
//   last frame);
// - the first scene: the build's first scene with an ImageTarget of TARGET
//   (preview_target.hpp), played directly, so a launch scene is skipped;
// - the camera: PreviewCamera (preview_camera.hpp), which skips the shell's
//   onboarding, enables tracking and reports TARGET found on frame 0, held
//   at the pose, over the print.

#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include <CLI/CLI.hpp>

#include "app/cli/frame_selection.hpp"
#include "app/run/preview_camera.hpp"
#include "app/session/player_events.hpp"
#include "app/session/session_script.hpp"
#include "scenefile/content.hpp"

namespace app {

struct PreviewOptions {
    std::string target;
    PreviewPose pose;
};

// render's --preview TARGET (which excludes --script) and --pose; returns
// the --preview option.
CLI::Option* add_preview_flags(CLI::App& render, CLI::Option& script, std::string& target,
                               PreviewPose& pose);

inline constexpr int kPreviewFps = 60;
// The last frame when --frames leaves it open: 3 s at 60 fps.
inline constexpr std::uint64_t kPreviewDefaultLastFrame = 180;

// Why render's flags cannot run, or empty: neither a script nor a preview,
// or a preview longer than a run may be.
std::string render_source_refusal(bool script, const std::optional<PreviewOptions>& preview,
                                  const FrameSelection& frames);

// The preview's script: no commands, `frames`' last frame long.
SessionScript preview_script(const FrameSelection& frames);

struct PreviewPlan {
    int scene = 0;  // build index of the first scene
    PreviewRequest request;
};

// The target's scene and picture, and the pose checked against the print;
// nothing after printing why, with `exit_code` set (a target the build does
// not have, or a pose the print cannot take, is a usage error).
std::optional<PreviewPlan> plan_preview(const scenefile::Content& content,
                                        const PreviewOptions& options, std::ostream& err,
                                        int& exit_code);

// The preview's camera as `run`'s drawing around `gl`; `listener`, when
// given (the report's trace), hears the found as an event of frame 0.
std::unique_ptr<PreviewCamera> open_preview(ScriptedRun& run, GlDrawing& gl,
                                            const host::TypeRegistry& registry,
                                            const PreviewPlan& plan,
                                            const render::RenderOptions& picture,
                                            PlayerEvents* listener);

}  // namespace app
