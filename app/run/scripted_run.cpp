/*
 * Owns the runtime of one run and drives a frame's picture from the drawing to the outputs. play()
 * lets a SessionPlayer run the frames, while begin() leaves them to the caller's step(). Either
 * way hook_drawing() installs draw() as the runtime's draw callback, so drawing, hand-on and
 * preparation of the next frame happen inside the runtime's own frame. The drawing and the outputs
 * are borrowed pointers and must outlive the frames that use them.
 */
#include "app/run/scripted_run.hpp"

#include "app/run/stage_timer.hpp"

namespace app {

void say_first_scene_did_not_load(const std::filesystem::path& content, std::ostream& err) {
    err << "error: the first scene of " << content.string() << " did not load\n";
}

ScriptedRun::ScriptedRun(const ScriptedRunSetup& setup)
    : folder_(setup.folder), registry_(setup.registry) {
    const double step = setup.real_clock ? 0.0 : 1.0 / setup.fps;  // 0: the real clock
    runtime_ = std::make_unique<host::Runtime>(
        host::RuntimeOptions{step, setup.seed, setup.log_to_stderr, &registry_});
    scenefile::install_content(setup.content, registry_, *runtime_, setup.aspect);
}

ScriptedRun::~ScriptedRun() {
    // The callback captures this, so it is removed before end() unloads the scene.
    runtime_->set_draw({});
    if (begun_) runtime_->end();
}

double ScriptedRun::next_frame_time() const {
    const host::Clock& clock = runtime_->clock();
    // On a 60 fps fixed clock at 0.5 s this gives about 0.517 s; on the real clock the last
    // frame's duration stands in for the unknown next one.
    return clock.unscaled_time() + (clock.fixed() ? clock.fixed_step() : clock.unscaled_delta());
}

void ScriptedRun::hook_drawing() {
    if (drawing_ == nullptr) return;
    runtime_->set_draw([this] { draw(); });
    drawing_->prepare(0.0, times_);
}

void ScriptedRun::draw() {
    // A null picture skips the outputs, but the next frame is still prepared.
    if (auto picture = drawing_->draw(times_)) hand_on(std::move(picture));
    drawing_->prepare(next_frame_time(), times_);
}

// Every output gets the frame's picture; one that fails is dropped.
void ScriptedRun::hand_on(std::shared_ptr<const render::Picture> picture) {
    const host::Clock& clock = runtime_->clock();
    const StageTimer timer(times_.encode);
    // Braced initialisers run left to right, so the reference to the picture is taken before the
    // pointer is moved. The shared member then keeps the picture alive while the outputs run.
    const DrawnFrame drawn{clock.frame(), clock.unscaled_time(), *picture, std::move(picture)};
    for (auto it = outputs_.begin(); it != outputs_.end();) {
        std::string problem;
        if ((*it)->frame_drawn(drawn, problem)) {
            ++it;
            continue;
        }
        // Later failures do not replace the first one.
        if (output_problem_.empty()) output_problem_ = std::move(problem);
        it = outputs_.erase(it);
    }
}

std::optional<SessionPlayer::Result> ScriptedRun::play(PlayerSetup setup) {
    const StageTimer timer(times_.total);
    hook_drawing();
    SessionPlayer::Result result;
    {
        SessionPlayer player(*runtime_, registry_, setup.script, setup.script_name, setup.failures,
                             std::move(setup.values));
        for (PlayerEvents* listener : setup.listeners)
            player.add_listener(*listener);
        result = player.run(setup.first_scene);
        // Drawing stops before the player closes the session, so ending it adds no picture to the
        // outputs.
        runtime_->set_draw({});
        player.end(result);
    }
    if (result.started) return result;
    say_first_scene_did_not_load(folder_, setup.failures);
    return std::nullopt;
}

bool ScriptedRun::begin(std::ostream& err) {
    hook_drawing();
    begun_ = runtime_->begin(0) && runtime_->scenes().active() != nullptr;
    if (!begun_) say_first_scene_did_not_load(folder_, err);
    return begun_;
}

}  // namespace app
