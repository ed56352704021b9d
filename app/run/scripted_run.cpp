#include "app/run/scripted_run.hpp"

#include "app/run/stage_timer.hpp"

namespace app {

void say_first_scene_did_not_load(const std::filesystem::path& content, std::ostream& err) {
    err << "error: the first scene of " << content.string() << " did not load\n";
}

ScriptedRun::ScriptedRun(const ScriptedRunSetup& setup)
    : folder_(setup.folder), registry_(setup.registry) {
    runtime_ = std::make_unique<host::Runtime>(
        host::RuntimeOptions{1.0 / setup.fps, setup.seed, setup.log_to_stderr, &registry_});
    scenefile::install_content(setup.content, registry_, *runtime_, setup.aspect);
}

ScriptedRun::~ScriptedRun() {
    if (runtime_) runtime_->set_draw({});
}

void ScriptedRun::draw() {
    if (const render::Picture* picture = drawing_->draw(times_)) hand_on(*picture);
    const host::Clock& clock = runtime_->clock();
    drawing_->prepare(clock.unscaled_time() + clock.fixed_step(), times_);
}

// Every output gets the frame's picture; one that fails is dropped.
void ScriptedRun::hand_on(const render::Picture& picture) {
    const host::Clock& clock = runtime_->clock();
    const StageTimer timer(times_.encode);
    const DrawnFrame drawn{clock.frame(), clock.unscaled_time(), picture};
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

std::optional<SessionPlayer::Result> ScriptedRun::play(PlayerSetup setup) {
    const StageTimer timer(times_.total);
    if (drawing_ != nullptr) {
        runtime_->set_draw([this] { draw(); });
        drawing_->prepare(0.0, times_);
    }
    SessionPlayer::Result result;
    {
        SessionPlayer player(*runtime_, registry_, setup.script, setup.script_name, setup.failures,
                             std::move(setup.values));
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
