#include "app/run/gl_drawing.hpp"

#include <fmt/format.h>

#include <opencv2/imgproc.hpp>

#include "app/run/stage_timer.hpp"

namespace app {

std::unique_ptr<GlDrawing> GlDrawing::open(ScriptedRun& run, std::filesystem::path folder,
                                           const render::RenderOptions& picture,
                                           std::ostream& err) {
    std::unique_ptr<render::GlContext> context;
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

GlDrawing::GlDrawing(host::Runtime& runtime, std::unique_ptr<render::GlContext> context,
                     std::filesystem::path folder, const render::RenderOptions& picture)
    : runtime_(runtime), context_(std::move(context)) {
    renderer_ = std::make_unique<render::FrameRenderer>(
        std::move(folder), picture,
        [this](const std::string& line) { runtime_.log().error("error: " + line); });
    picture_ = render::Picture{picture.width, picture.height, {}};
}

void GlDrawing::attach_camera(ClipCamera& camera, tracking::Tracker& tracker,
                              const std::filesystem::path& clip,
                              std::function<void(std::uint64_t)> on_prepared) {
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
        const std::string line = fmt::format("{}: clip frame {}: {}", clip_.string(),
                                             camera_->index() + (moved ? 0 : 1), why);
        runtime_.log().error("error: " + line);
        if (!moved) clip_end_ = line;  // said again after the run, where it is seen
    }
    if (moved) show_camera_picture(times);
    if (on_prepared_) on_prepared_(runtime_.clock().frame() + (runtime_.scenes().active() ? 1 : 0));
}

void GlDrawing::show_camera_picture(StageTimes& times) {
    {
        const StageTimer timer(times.track);
        feed_->submit(camera_->picture(), camera_->frame_time());
    }
    if (camera_->picture().empty()) return;
    const StageTimer timer(times.render);
    cv::cvtColor(camera_->picture(), rgb_, cv::COLOR_BGR2RGB);
    renderer_->set_camera_image(rgb_.cols, rgb_.rows, {rgb_.data, rgb_.total() * rgb_.elemSize()});
}

const render::Picture* GlDrawing::draw(StageTimes& times) {
    if (camera_ != nullptr) shown_ = camera_->index();
    const host::Clock& clock = runtime_.clock();
    const StageTimer timer(times.render);
    renderer_->draw(runtime_.scenes().active(), clock.frame(), clock.time());
    renderer_->read_pixels(picture_.rgba);
    return &picture_;
}

}  // namespace app
