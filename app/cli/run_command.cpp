#include "app/cli/run_command.hpp"

#include <cstdlib>
#include <memory>
#include <sstream>

#include "app/cli/flags.hpp"
#include "app/cli/handed_on.hpp"
#include "app/cli/window_loop.hpp"
#include "app/run/window_content.hpp"
#include "audio/openal_output.hpp"
#include "render/window_context.hpp"

namespace app {

namespace {

bool has_display() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x != nullptr && *x != '\0') || (wayland != nullptr && *wayland != '\0');
}

// The default audio device, or nothing after one note: a run without sound
// still runs (the note is not a log line, so traces stay the same).
std::unique_ptr<audio::OpenAlOutput> open_sound(std::ostream& err) {
    std::string why;
    auto sound = audio::OpenAlOutput::open(why);
    if (!sound) err << "note: " << why << ", so run plays without sound\n";
    return sound;
}

// The camera, or null after saying why and what to do instead.
std::unique_ptr<WindowCamera> open_camera(const RunOptions& o, std::ostream& err) {
    try {
        return std::make_unique<WindowCamera>(
            CameraChoice{.device = o.camera, .clip = o.video, .loop = o.loop});
    } catch (const std::exception& e) {
        err << "error: " << e.what() << (o.video ? "" : "; use --video FILE to run on a clip")
            << '\n';
        return nullptr;
    }
}

// The window, the content started in it, and its frames; what the first
// load printed is kept (with a watch) to tell a reload's changes from it.
int show(const RunOptions& o, const WindowSetup& setup, std::unique_ptr<WindowContent> content,
         FolderWatch* watch, std::vector<std::string> loaded_lines, std::ostream& out,
         std::ostream& err) {
    render::WindowContext window(o.window_width, o.window_height, "arprint");
    // Made in the window's context, so it goes first, on every way out.
    std::unique_ptr<WindowContent> running = std::move(content);
    window.on_event([&setup](const render::WindowEvent& e) { setup.input.event(e); });
    if (!running->start(window, err)) return kExitFailed;
    if (watch != nullptr)
        out << "watching for changes under " << o.content.string()
            << " (a save reloads the window; Escape or Ctrl-C ends)" << std::endl;
    const int code = run_frames({.setup = setup,
                                 .window = window,
                                 .frames = o.frames,
                                 .watch = watch,
                                 .loaded_lines = std::move(loaded_lines)},
                                std::move(running), out, err);
    window.on_event({});
    return code;
}

}  // namespace

int run_window(const RunOptions& o, const host::TypeRegistry& registry, std::ostream& out,
               std::ostream& err) {
    if (!has_display()) {
        err << "error: arprint run needs a display, and none is set (DISPLAY and WAYLAND_DISPLAY "
               "are empty); on a machine without one use xvfb-run, or arprint demo for a "
               "headless run\n";
        return kExitFailed;
    }
    // Made before any thread is (the camera's, the sound's, the driver's):
    // they inherit its blocking of Ctrl-C, so that only the watch reads it.
    std::unique_ptr<FolderWatch> watch;
    try {
        if (o.watch)
            watch = std::make_unique<FolderWatch>(std::vector<std::filesystem::path>{o.content});
    } catch (const std::exception& e) {
        err << "error: " << e.what() << '\n';
        return kExitFailed;
    }
    const auto camera = open_camera(o, err);
    if (!camera) return kExitFailed;
    const auto sound = open_sound(err);  // outlives every runtime that plays on it
    WindowInput input({.size = {kWindowPictureWidth, kWindowPictureHeight},
                       .reference = render::RenderOptions{}.reference_resolution,
                       .safe = o.safe_area});
    const WindowSetup setup{.folder = o.content,
                            .registry = registry,
                            .camera = *camera,
                            .input = input,
                            .sound = sound.get(),
                            .quiet = o.quiet,
                            .safe_area = o.safe_area};
    // Read before the window opens: content that cannot run opens none.
    std::ostringstream said;
    auto content = WindowContent::read(setup, said);
    err << said.str();
    if (!content) return kExitFailed;
    try {
        return show(o, setup, std::move(content), watch.get(), lines_of(said.str()), out, err);
    } catch (const std::exception& e) {
        err << "error: " << e.what() << '\n';
        return kExitFailed;
    }
}

Command add_run_command(CLI::App& cli, const host::TypeRegistry& registry) {
    struct Flags {
        RunOptions options;
        std::string content;
    };
    auto f = std::make_shared<Flags>();
    CLI::App* run = cli.add_subcommand("run", handed_on_summary("run"));
    run->add_option("content", f->content, "Content folder (with build.json)")->required();
    CLI::Option* camera =
        run->add_option("--camera", f->options.camera, "Camera number (default 0)")
            ->check(CLI::NonNegativeNumber);
    CLI::Option* video =
        run->add_option("--video", f->options.video, "Play this clip as the camera")
            ->type_name("FILE")
            ->excludes(camera);
    run->add_option("--frames", f->options.frames, "Close the window after N frames")
        ->check(CLI::PositiveNumber);
    f->options.window_width = kWindowPictureWidth;
    f->options.window_height = kWindowPictureHeight;
    add_size_flag(*run, f->options.window_width, f->options.window_height,
                  "Window size, default 360x640; the picture keeps its shape inside", "--window");
    run->add_flag("--loop", f->options.loop,
                  "Play the --video clip again from its start when it ends (default: close)")
        ->needs(video);
    run->add_flag("--watch", f->options.watch,
                  "Reload the content into the window on each save under its folder, keeping "
                  "the camera; print only what changed (Escape or Ctrl-C ends)");
    run->add_flag("--quiet", f->options.quiet, "Do not stream the log to stderr");
    add_safe_area_flag(*run, f->options.safe_area);
    run->footer(
        "Keys: O shows or hides the frame rate and tracker overlay, Space is the restart key, "
        "Escape closes the window.");
    return {run, [&registry, f](std::ostream& out, std::ostream& err) {
                RunOptions options = f->options;
                options.content = f->content;
                if (const std::string why = safe_area_problem(
                        options.safe_area, kWindowPictureWidth, kWindowPictureHeight);
                    !why.empty()) {
                    err << "error: --safe-area: " << why << '\n';
                    return kExitUsage;
                }
                return run_window(options, registry, out, err);
            }};
}

}  // namespace app
