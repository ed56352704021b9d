#pragma once
// The drawing of a scripted run (scripted_run.hpp): a GL context and the
// renderer, and optionally a clip camera with its tracker. Before each frame
// runs, the clip's picture for that frame goes to the renderer as the
// camera image and to the tracker feed, whose statuses reach the runtime
// first thing in the frame; after the frame runs, the scene is drawn and
// read back for the run's outputs, or (in a window) shown there.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include <opencv2/core.hpp>

#include "app/run/clip_camera.hpp"
#include "app/run/scripted_run.hpp"
#include "host/runtime.hpp"
#include "render/frame_renderer.hpp"
#include "render/gl_context.hpp"
#include "render/picture_pool.hpp"
#include "tracking/runtime_feed.hpp"
#include "tracking/tracker.hpp"

namespace app {

class GlDrawing final : public FrameDrawing {
public:
    // Draws `run`'s frames from now on; null after printing why (no GL
    // context) to `err`. The run outlives the drawing; `folder` is the
    // content's, for its files.
    static std::unique_ptr<GlDrawing> open(ScriptedRun& run, std::filesystem::path folder,
                                           const render::RenderOptions& picture, std::ostream& err);
    // The same in the GL context already current (a window's), and each
    // frame shown by `show(renderer)` once drawn instead of read back: the
    // run's outputs get no picture.
    using Show = std::function<void(const render::FrameRenderer&)>;
    static std::unique_ptr<GlDrawing> in_window(ScriptedRun& run, std::filesystem::path folder,
                                                const render::RenderOptions& picture, Show show);
    GlDrawing(const GlDrawing&) = delete;
    GlDrawing& operator=(const GlDrawing&) = delete;

    // The clip drives the camera image and the tracker from now on; both
    // outlive the drawing. `on_prepared(next_frame)` follows each preparation.
    void attach_camera(ClipCamera& camera, tracking::Tracker& tracker,
                       const std::filesystem::path& clip,
                       std::function<void(std::uint64_t)> on_prepared = {});

    void prepare(double time, StageTimes& times) override;
    std::shared_ptr<const render::Picture> draw(StageTimes& times) override;
    // The camera image (RGB) drawn behind the scene from the next frame on.
    void show_camera_image(const cv::Mat& rgb);

    // Why the clip ended short of its count ("CLIP: clip frame N: ..."), empty
    // when it did not; and the clip frame the last drawn frame showed (-1: none).
    const std::string& clip_end() const { return clip_end_; }
    std::int64_t clip_frame_shown() const { return shown_; }

private:
    GlDrawing(host::Runtime& runtime, std::unique_ptr<render::GlContext> context,
              std::filesystem::path folder, const render::RenderOptions& picture);
    void show_camera_picture(StageTimes& times);

    host::Runtime& runtime_;
    std::unique_ptr<render::GlContext> context_;  // goes last, after what was made in it
    Show show_;                                   // none: read back
    std::unique_ptr<render::FrameRenderer> renderer_;
    render::PicturePool pictures_;
    std::shared_ptr<render::Picture> picture_;  // the last frame's, from pictures_
    ClipCamera* camera_ = nullptr;
    std::unique_ptr<tracking::RuntimeFeed> feed_;
    std::filesystem::path clip_;
    std::function<void(std::uint64_t)> on_prepared_;
    std::string clip_end_;
    std::int64_t shown_ = -1;
    cv::Mat rgb_;
};

// A scripted run with its GL drawing of `picture`'s size (the setup's
// aspect is set from it); the drawing goes before the run.
struct DrawnRun {
    std::unique_ptr<ScriptedRun> run;
    std::unique_ptr<GlDrawing> drawing;
};

// Nothing after printing why (no GL context) to `err`.
std::optional<DrawnRun> open_drawn_run(ScriptedRunSetup setup, const render::RenderOptions& picture,
                                       std::ostream& err);
// The same drawn in the GL context already current (a window's), each
// frame shown by `show` (GlDrawing::in_window).
DrawnRun open_shown_run(ScriptedRunSetup setup, const render::RenderOptions& picture,
                        GlDrawing::Show show);

}  // namespace app
