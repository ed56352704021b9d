/*
 * Draws a scripted run's frames with OpenGL, either in a context of its own with the pixels read
 * back, or in a window through a callback. With a camera attached, prepare comes before the frame:
 * it advances the clip, feeds the tracker and gives the picture to the renderer. draw then renders
 * the active scene, so the content and the camera image belong to the same step. The two functions
 * at the end create a run and its drawing together.
 */
#include "app/run/gl_drawing.hpp"

#include <fmt/format.h>

#include <opencv2/imgproc.hpp>

#include "app/run/stage_timer.hpp"

namespace app {

namespace {

// The ScriptedRunSetup::aspect of pictures of this size.
float aspect_of(const render::RenderOptions& picture) {
    return static_cast<float>(picture.width) / static_cast<float>(picture.height);
}

}  // namespace

std::unique_ptr<GlDrawing> GlDrawing::open(ScriptedRun& run, std::filesystem::path folder,
                                           const render::RenderOptions& picture,
                                           std::ostream& err) {
    std::unique_ptr<render::GlContext> context;
    // A failed context becomes a message and a null result, before the run has been given any
    // drawing.
    try {
        context = std::make_unique<render::GlContext>();
    } catch (const std::exception& e) {
        err << "error: " << e.what() << '\n';
        return nullptr;
    }
    std::unique_ptr<GlDrawing> drawing(
        new GlDrawing(run.runtime(), std::move(context), std::move(folder), picture));
    run.set_drawing(*drawing);
    return drawing;
}

std::unique_ptr<GlDrawing> GlDrawing::in_window(ScriptedRun& run, std::filesystem::path folder,
                                                const render::RenderOptions& picture, Show show) {
    // No context is passed, so drawing relies on the one the caller's window has current.
    std::unique_ptr<GlDrawing> drawing(
        new GlDrawing(run.runtime(), nullptr, std::move(folder), picture));
    drawing->show_ = std::move(show);
    run.set_drawing(*drawing);
    return drawing;
}

GlDrawing::GlDrawing(host::Runtime& runtime, std::unique_ptr<render::GlContext> context,
                     std::filesystem::path folder, const render::RenderOptions& picture)
    : runtime_(runtime), context_(std::move(context)) {
    renderer_ = std::make_unique<render::FrameRenderer>(
        std::move(folder), picture,
        [this](const std::string& line) { runtime_.log().error("error: " + line); });
}

void GlDrawing::attach_camera(ClipCamera& camera, tracking::Tracker& tracker,
                              const std::filesystem::path& clip,
                              std::function<void(std::uint64_t)> on_prepared) {
    // Only a pointer is kept, so the camera must outlive its use here.
    camera_ = &camera;
    feed_ = std::make_unique<tracking::RuntimeFeed>(runtime_, tracker);
    clip_ = clip;
    on_prepared_ = std::move(on_prepared);
}

// Before the frame at `time` runs: its camera picture and its statuses.
void GlDrawing::prepare(double time, StageTimes& times) {
    if (camera_ == nullptr) return;
    std::string why;
    bool moved = false;
    {
        const StageTimer timer(times.decode);
        moved = camera_->advance_to(time, why);
    }
    if (!why.empty()) {
        // Names the frame that failed. After a move index() is already that frame; without one it
        // was never reached and is the next: with index() at 41, a failed read reports 42.
        const std::string line =
            fmt::format("{}: {} {}: {}", clip_.string(), camera_->live() ? "frame" : "clip frame",
                        camera_->index() + (moved ? 0 : 1), why);
        runtime_.log().error("error: " + line);
        if (!moved) clip_end_ = line;  // said again after the run, where it is seen
    }
    if (moved) show_camera_picture(times);
    // With a scene active the number passed is one past the clock's; with none it is the clock's
    // own.
    if (on_prepared_) on_prepared_(runtime_.clock().frame() + (runtime_.scenes().active() ? 1 : 0));
}

void GlDrawing::show_camera_picture(StageTimes& times) {
    {
        const StageTimer timer(times.track);
        // Submitted even when empty, so that an undecodable frame reaches the tracker as a miss;
        // the renderer is then given no new image.
        feed_->submit(camera_->picture(), camera_->picture_interval());
    }
    if (camera_->picture().empty()) return;
    const StageTimer timer(times.render);
    cv::cvtColor(camera_->picture(), rgb_, cv::COLOR_BGR2RGB);
    show_camera_image(rgb_);
}

void GlDrawing::show_camera_image(const cv::Mat& rgb) {
    renderer_->set_camera_image(rgb.cols, rgb.rows, {rgb.data, rgb.total() * rgb.elemSize()});
}

std::shared_ptr<const render::Picture> GlDrawing::draw(StageTimes& times) {
    if (camera_ != nullptr) shown_ = camera_->index();
    const host::Clock& clock = runtime_.clock();
    const StageTimer timer(times.render);
    renderer_->draw(runtime_.scenes().active(), clock.frame(), clock.time());
    // In a window the callback shows the picture, so no pixels are read back and the caller gets
    // null.
    if (show_) {
        show_(*renderer_);
        return nullptr;
    }
    // Read back into a buffer nobody holds: outputs may keep earlier ones.
    picture_.reset();
    const render::RenderOptions& size = renderer_->options();
    // picture_ was let go first, so that its buffer can be handed out again if no output still
    // holds it.
    picture_ = pictures_.take(size.width, size.height);
    renderer_->read_pixels(picture_->rgba);
    return picture_;
}

std::optional<DrawnRun> open_drawn_run(ScriptedRunSetup setup, const render::RenderOptions& picture,
                                       std::ostream& err) {
    setup.aspect = aspect_of(picture);
    // The run lives on the heap, so it stays in place when DrawnRun is moved, and the drawing's
    // reference to its runtime holds.
    DrawnRun drawn{std::make_unique<ScriptedRun>(setup), nullptr};
    drawn.drawing = GlDrawing::open(*drawn.run, setup.folder, picture, err);
    if (!drawn.drawing) return std::nullopt;
    return drawn;
}

DrawnRun open_shown_run(ScriptedRunSetup setup, const render::RenderOptions& picture,
                        GlDrawing::Show show) {
    setup.aspect = aspect_of(picture);
    DrawnRun drawn{std::make_unique<ScriptedRun>(setup), nullptr};
    drawn.drawing = GlDrawing::in_window(*drawn.run, setup.folder, picture, std::move(show));
    return drawn;
}

}  // namespace app
