/*
 * Holds one loaded content and its run in the window, in two phases. read() loads the content and
 * builds the tracker without needing a window; start() then opens a real-clock run, connects
 * sound, links and the camera, and begins the first scene. After that step() advances frames, and
 * present() is the callback that puts a rendered frame in the window. Input and camera come from
 * the setup and are shared with whatever content follows a reload, so they are attached here and
 * not owned.
 */
#include "app/run/window_content.hpp"

#include <fmt/format.h>

#include "app/run/run_inputs.hpp"
#include "app/run/target_models.hpp"
#include "audio/openal_output.hpp"

namespace app {

namespace {

// "29.8 fps  tracking" (or "tracking off": the AR camera's tracking
// behaviour is not running), then the targets in view: "in view: Target_A"
// or "in view: none of 24 targets".
std::vector<std::string> overlay_lines(const FrameRate& rate, host::Runtime& runtime,
                                       const std::vector<std::string>& targets) {
    host::ArSession& ar = runtime.ar();
    std::string in_view;
    // Names are joined in build order, as in "Target_A, Target_B"; an empty result means none was
    // in view.
    for (const std::string& target : targets)
        if (ar.in_view(target)) in_view += (in_view.empty() ? "" : ", ") + target;
    if (in_view.empty()) in_view = fmt::format("none of {} targets", targets.size());
    return {fmt::format("{:.1f} fps  {}", rate.per_second(),
                        ar.tracking() ? "tracking" : "tracking off"),
            "in view: " + in_view};
}

}  // namespace

std::unique_ptr<WindowContent> WindowContent::read(const WindowSetup& setup, std::ostream& err) {
    std::unique_ptr<WindowContent> loaded(new WindowContent(setup));
    if (!loaded->read_checked(err)) return nullptr;
    return loaded;
}

WindowContent::~WindowContent() {
    // The input outlives this run's runtime, so it must let go of it first. There is no run when
    // start() was not reached.
    if (drawn_.run) setup_.input.detach_from(drawn_.run->runtime());
}

bool WindowContent::read_checked(std::ostream& err) {
    scenefile::Diagnostics diags;
    content_ = scenefile::read_content(setup_.folder, diags);
    // The content check comes first because the models below are built from the content's targets,
    // and a null content returns here before it is dereferenced.
    if (!check_run_content(content_.get(), setup_.folder, diags, setup_.registry, setup_.quiet,
                           err))
        return false;
    // Loading the models throws when an image cannot be used; it becomes a printed error and a
    // false return, so a failed load reaches the caller like any other problem.
    try {
        tracker_ = std::make_unique<tracking::Tracker>(
            load_target_models(*content_, err), tracking::TrackerSettings{},
            camera_matching_renderer(setup_.camera.size()));
    } catch (const std::exception& e) {
        err << "error: " << e.what() << '\n';
        return false;
    }
    return true;
}

bool WindowContent::start(render::WindowContext& window, std::ostream& err) {
    // Set before the run is opened, since present() dereferences it. The window must outlive this
    // content's frames.
    window_ = &window;
    const render::RenderOptions picture{.width = kWindowPictureWidth,
                                        .height = kWindowPictureHeight,
                                        .safe_area = setup_.safe_area};
    // Needs a successful read_checked(): the run refers to the content and the drawing to the
    // tracker, both owned here. The callback captures this, so the object has to stay at one
    // address while the run lives.
    drawn_ = open_shown_run({.content = *content_,
                             .folder = setup_.folder,
                             .registry = setup_.registry,
                             .log_to_stderr = !setup_.quiet,
                             .real_clock = true},
                            picture, [this](const render::FrameRenderer& r) { present(r); });
    host::Runtime& runtime = drawn_.run->runtime();
    runtime.audio().set_output(setup_.sound);
    runtime.urls().set_handler([](const std::string& url) { host::spawn_system_opener(url); });
    drawn_.drawing->attach_camera(setup_.camera.frames(), *tracker_, setup_.camera.name());
    setup_.camera.frames().rebase(0.0);  // a reloaded content's clock starts again
    // Comes last, so the scene's first hooks already find the sound output, the link handler and
    // the camera in place.
    return drawn_.run->begin(err);
}

void WindowContent::take_input() {
    // Separate from start(), so the caller chooses when input moves to this runtime; it needs the
    // run that start() opens.
    setup_.input.attach(drawn_.run->runtime());
}

void WindowContent::step() {
    drawn_.run->step();
}

double WindowContent::next_frame_time() const {
    return drawn_.run->next_frame_time();
}

void WindowContent::present(const render::FrameRenderer& renderer) {
    // Counted for every presented frame, even with the overlay hidden, so the rate is current when
    // it is switched on.
    rate_.frame(FrameRate::Clock::now());
    // Stays empty when the overlay is off, and is passed to the window all the same.
    OverlayPicture panel;
    if (setup_.input.overlay())
        panel =
            overlay_picture(overlay_lines(rate_, drawn_.run->runtime(), content_->target_names()));
    // Swaps, then polls the window's events.
    window_->present(renderer, {panel.width, panel.height, panel.rgba});
}

}  // namespace app
