#include "app/run/scripted_run.hpp"

#include <fmt/format.h>

#include <chrono>

#include <opencv2/imgproc.hpp>

namespace app {

namespace {

// Adds the seconds from its making to its end to `total`.
class StageTimer {
public:
    explicit StageTimer(double& total) : total_(total) {}
    StageTimer(const StageTimer&) = delete;
    StageTimer& operator=(const StageTimer&) = delete;
    ~StageTimer() {
        total_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }

private:
    double& total_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace

void say_first_scene_did_not_load(const std::filesystem::path& content, std::ostream& err) {
    err << "error: the first scene of " << content.string() << " did not load\n";
}

std::unique_ptr<ScriptedRun> ScriptedRun::open(const ScriptedRunSetup& setup, std::ostream& err) {
    std::unique_ptr<render::GlContext> context;
    try {
        if (setup.picture) context = std::make_unique<render::GlContext>();
    } catch (const std::exception& e) {
        err << "error: " << e.what() << '\n';
        return nullptr;
    }
    return std::unique_ptr<ScriptedRun>(new ScriptedRun(setup, std::move(context)));
}

ScriptedRun::ScriptedRun(const ScriptedRunSetup& setup, std::unique_ptr<render::GlContext> context)
    : folder_(setup.folder), registry_(setup.registry), context_(std::move(context)) {
    runtime_ = std::make_unique<host::Runtime>(
        host::RuntimeOptions{1.0 / setup.fps, setup.seed, setup.log_to_stderr, &registry_});
    std::optional<float> aspect;
    if (setup.picture)
        aspect =
            static_cast<float>(setup.picture->width) / static_cast<float>(setup.picture->height);
    scenefile::install_content(setup.content, registry_, *runtime_, aspect);
    if (!setup.picture) return;
    renderer_ = std::make_unique<render::FrameRenderer>(
        folder_, *setup.picture,
        [this](const std::string& line) { runtime_->log().error("error: " + line); });
}

ScriptedRun::~ScriptedRun() {
    if (runtime_) runtime_->set_draw({});
}

void ScriptedRun::attach_camera(ClipCamera& camera, tracking::Tracker& tracker,
                                const std::filesystem::path& clip,
                                std::function<void(std::uint64_t)> on_prepared) {
    camera_ = &camera;
    feed_ = std::make_unique<tracking::RuntimeFeed>(*runtime_, tracker);
    clip_ = clip;
    on_prepared_ = std::move(on_prepared);
}

// Before the frame at `time` runs: its camera picture and its statuses.
void ScriptedRun::prepare(double time) {
    host::Runtime& runtime = *runtime_;
    std::string why;
    bool moved = false;
    {
        const StageTimer timer(times_.decode);
        moved = camera_->advance_to(time, why);
    }
    if (!why.empty()) {
        const std::string line = fmt::format("{}: clip frame {}: {}", clip_.string(),
                                             camera_->index() + (moved ? 0 : 1), why);
        runtime.log().error("error: " + line);
        if (!moved) clip_end_ = line;  // said again after the run, where it is seen
    }
    if (moved) {
        {
            const StageTimer timer(times_.track);
            feed_->submit(camera_->picture(), camera_->frame_time());
        }
        if (renderer_ && !camera_->picture().empty()) {
            const StageTimer timer(times_.render);
            cv::cvtColor(camera_->picture(), rgb_, cv::COLOR_BGR2RGB);
            renderer_->set_camera_image(rgb_.cols, rgb_.rows,
                                        {rgb_.data, rgb_.total() * rgb_.elemSize()});
        }
    }
    if (on_prepared_) on_prepared_(runtime.clock().frame() + (runtime.scenes().active() ? 1 : 0));
}

void ScriptedRun::draw() {
    const host::Clock& clock = runtime_->clock();
    if (camera_ != nullptr) shown_ = camera_->index();
    if (renderer_) {
        {
            const StageTimer timer(times_.render);
            renderer_->draw(runtime_->scenes().active(), clock.frame(), clock.time());
            // Read back into a buffer nobody holds: outputs keep theirs.
            picture_.reset();
            const render::RenderOptions& size = renderer_->options();
            picture_ = pictures_.take(size.width, size.height);
            renderer_->read_pixels(picture_->rgba);
        }
        const StageTimer timer(times_.encode);
        const DrawnFrame drawn{clock.frame(), clock.unscaled_time(), *picture_, picture_};
        for (auto it = outputs_.begin(); it != outputs_.end();) {
            std::string problem;
            if ((*it)->frame_drawn(drawn, problem)) {
                ++it;
                continue;
            }
            if (output_problem_.empty()) output_problem_ = std::move(problem);
            it = outputs_.erase(it);
        }
    }
    if (camera_ != nullptr) prepare(clock.unscaled_time() + clock.fixed_step());
}

std::optional<SessionPlayer::Result> ScriptedRun::play(PlayerSetup setup) {
    const StageTimer timer(times_.total);
    if (renderer_ || camera_ != nullptr) runtime_->set_draw([this] { draw(); });
    if (camera_ != nullptr) prepare(0.0);
    SessionPlayer::Result result;
    {
        SessionPlayer player(*runtime_, registry_, setup.script, setup.script_name, setup.failures,
                             setup.trace, setup.narration, std::move(setup.values));
        for (PlayerEvents* listener : setup.listeners)
            player.add_listener(*listener);
        result = player.run();
        runtime_->set_draw({});
        player.end(result);
    }
    if (result.started) return result;
    say_first_scene_did_not_load(folder_, setup.failures);
    return std::nullopt;
}

}  // namespace app
