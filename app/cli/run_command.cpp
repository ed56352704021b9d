#include "app/cli/run_command.hpp"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>

#include <opencv2/core/utils/logger.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include "app/cli/flags.hpp"
#include "app/cli/handed_on.hpp"
#include "app/run/clip_camera.hpp"
#include "app/run/run_inputs.hpp"
#include "app/run/scripted_run.hpp"
#include "app/run/target_models.hpp"
#include "app/run/ui_hit.hpp"
#include "app/run/window_overlay.hpp"
#include "audio/openal_output.hpp"
#include "host/runtime.hpp"
#include "render/frame_renderer.hpp"
#include "render/window_context.hpp"
#include "scenefile/content.hpp"
#include "tracking/runtime_feed.hpp"

namespace app {

namespace {

constexpr int kWidth = 360, kHeight = 640, kFps = 30;

bool has_display() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x != nullptr && *x != '\0') || (wayland != nullptr && *wayland != '\0');
}

// The camera picture of each frame: a live camera or a video on the clock.
class CameraPictures {
public:
    // Throws std::runtime_error with what to do when there is none.
    explicit CameraPictures(const RunOptions& o) {
        if (o.video) {
            clip_path_ = *o.video;
            clip_ = std::make_unique<ClipCamera>(tracking::FrameSource::open_video(*o.video));
            const cv::VideoCapture probe(o.video->string());
            size_ = {static_cast<int>(probe.get(cv::CAP_PROP_FRAME_WIDTH)),
                     static_cast<int>(probe.get(cv::CAP_PROP_FRAME_HEIGHT))};
            return;
        }
        const int n = o.camera.value_or(0);
        // OpenCV's own warnings on a missing device would bury the message below.
        cv::utils::logging::setLogLevel(cv::utils::logging::LOG_LEVEL_ERROR);
        live_ = std::make_unique<cv::VideoCapture>(n);
        if (!live_->isOpened())
            throw std::runtime_error("no camera " + std::to_string(n) +
                                     " could be opened (is one connected, and may this user "
                                     "read /dev/video" +
                                     std::to_string(n) + "?); use --video FILE to run on a clip");
        size_ = {static_cast<int>(live_->get(cv::CAP_PROP_FRAME_WIDTH)),
                 static_cast<int>(live_->get(cv::CAP_PROP_FRAME_HEIGHT))};
    }
    cv::Size size() const { return size_; }
    // True with a new picture for the frame at `time`.
    bool next(double time, cv::Mat& picture) {
        if (live_) return live_->read(picture) && !picture.empty();
        std::string problem;
        if (!clip_->advance_to(time - clip_start_, problem)) return false;
        picture = clip_->picture();
        return true;
    }
    // The clip's end, once a frame past its last was asked for: "the clip
    // CLIP ended after N frames (T s)"; empty while it goes on (or live).
    std::string clip_end() const {
        if (!clip_ || !clip_->ended()) return "";
        const std::int64_t shown = clip_->index() + 1;
        return fmt::format("the clip {} ended after {} frames ({:.2f} s)", clip_path_.string(),
                           shown, static_cast<double>(shown) * clip_->frame_time());
    }
    // At the clip's end: says so, then false to close the window, or (with
    // `loop`) true after starting the clip again, its first frame at `time`.
    bool go_on_after_end(double time, bool loop, std::ostream& err) {
        if (!loop) {
            err << "note: " << clip_end() << "; closing the window (--loop plays it again)\n";
            return false;
        }
        err << "note: " << clip_end() << "; playing it again from its start (--loop)\n";
        clip_ = std::make_unique<ClipCamera>(tracking::FrameSource::open_video(clip_path_));
        clip_start_ = time;
        return true;
    }

private:
    std::filesystem::path clip_path_;
    double clip_start_ = 0.0;
    std::unique_ptr<ClipCamera> clip_;
    std::unique_ptr<cv::VideoCapture> live_;
    cv::Size size_;
};

// Window events, delivered in the runtime's input phase (the frame's start).
struct WindowInput {
    host::Runtime* runtime = nullptr;
    glm::vec2 reference{720.0f, 1280.0f};
    std::vector<std::function<void()>> queued;
    host::Ref<host::DragSurface> dragging;
    bool mouse_down = false;
    glm::vec2 last{0.0f}, drag_delta{0.0f};

    bool overlay = true;  // the frame rate and the tracker's state, toggled by O

    // Through the letterbox: the picture keeps its shape in the window.
    glm::vec2 picture_pixel(GLFWwindow* w, double x, double y) const {
        int ww = 1, wh = 1;
        glfwGetWindowSize(w, &ww, &wh);
        const render::Viewport v = render::letterbox(kWidth, kHeight, ww, wh);
        const double across = (x - v.x) / std::max(v.width, 1),
                     down = (y - (wh - v.y - v.height)) / std::max(v.height, 1);
        return {static_cast<float>(across * kWidth), static_cast<float>((1.0 - down) * kHeight)};
    }
    void press(glm::vec2 p) {
        queued.emplace_back([this, p] {
            const host::Scene* scene = runtime->scenes().active();
            if (scene == nullptr) return;
            const UiHit hit = hit_ui(*scene, p, {kWidth, kHeight}, reference);
            if (hit.button != nullptr && hit.button->interactable) hit.button->click();
            if (hit.surface != nullptr) {
                dragging = host::Ref<host::DragSurface>(hit.surface);
                runtime->input().begin_drag(*hit.surface, host::Vec2{0.0f, 0.0f});
            }
        });
    }
    void deliver() {
        for (auto& f : queued)
            f();
        queued.clear();
        if (host::DragSurface* s = dragging.get(); s != nullptr && drag_delta != glm::vec2(0.0f))
            runtime->input().drag(*s, host::Vec2{drag_delta.x, drag_delta.y});
        drag_delta = glm::vec2(0.0f);
        if (!mouse_down) dragging = {};
    }
};

WindowInput& input_of(GLFWwindow* w) {
    return *static_cast<WindowInput*>(glfwGetWindowUserPointer(w));
}

void install_callbacks(GLFWwindow* window) {
    glfwSetMouseButtonCallback(window, [](GLFWwindow* w, int button, int action, int) {
        if (button != GLFW_MOUSE_BUTTON_LEFT) return;
        WindowInput& in = input_of(w);
        double x = 0, y = 0;
        glfwGetCursorPos(w, &x, &y);
        in.mouse_down = action == GLFW_PRESS;
        in.last = in.picture_pixel(w, x, y);
        if (action == GLFW_PRESS) in.press(in.last);
    });
    glfwSetCursorPosCallback(window, [](GLFWwindow* w, double x, double y) {
        WindowInput& in = input_of(w);
        const glm::vec2 p = in.picture_pixel(w, x, y);
        if (in.mouse_down) in.drag_delta += p - in.last;
        in.last = p;
    });
    glfwSetKeyCallback(window, [](GLFWwindow* w, int key, int, int action, int) {
        WindowInput& in = input_of(w);
        if (key == GLFW_KEY_ESCAPE && action == GLFW_PRESS) glfwSetWindowShouldClose(w, GLFW_TRUE);
        if (key == GLFW_KEY_O && action == GLFW_PRESS) in.overlay = !in.overlay;
        if (key != GLFW_KEY_SPACE || action == GLFW_REPEAT) return;
        const bool down = action == GLFW_PRESS;
        in.queued.emplace_back([&in, down] { in.runtime->input().set_key("space", down); });
    });
}

// "29.8 fps  tracking" (or "tracking off": the AR camera's tracking
// behaviour is not running), then the targets in view: "in view: Target_A"
// or "in view: none of 24 targets".
std::vector<std::string> overlay_lines(const FrameRate& rate, host::Runtime& runtime,
                                       const std::vector<std::string>& targets) {
    host::ArSession& ar = runtime.ar();
    std::string in_view;
    for (const std::string& target : targets)
        if (ar.in_view(target)) in_view += (in_view.empty() ? "" : ", ") + target;
    if (in_view.empty()) in_view = fmt::format("none of {} targets", targets.size());
    return {fmt::format("{:.1f} fps  {}", rate.per_second(),
                        ar.tracking() ? "tracking" : "tracking off"),
            "in view: " + in_view};
}

// The default audio device, or nothing after one note: a run without sound
// still runs (the note is not a log line, so traces stay the same).
std::unique_ptr<audio::OpenAlOutput> open_sound(std::ostream& err) {
    std::string why;
    auto sound = audio::OpenAlOutput::open(why);
    if (!sound) err << "note: " << why << ", so run plays without sound\n";
    return sound;
}

int run_in(render::WindowContext& window_context, const RunOptions& o,
           const host::TypeRegistry& registry, const scenefile::Content& content,
           CameraPictures& camera, std::ostream& out, std::ostream& err) {
    const auto sound = open_sound(err);  // outlives the runtime that plays on it
    // The real clock: a frame's time is when it runs, paced by the display.
    host::Runtime runtime(host::RuntimeOptions{0.0, 1, !o.quiet, &registry});
    runtime.audio().set_output(sound.get());
    scenefile::install_content(content, registry, runtime);
    runtime.urls().set_handler([](const std::string& url) { host::spawn_system_opener(url); });
    render::FrameRenderer renderer(
        o.content, render::RenderOptions{.width = kWidth, .height = kHeight},
        [&runtime](const std::string& line) { runtime.log().error("error: " + line); });
    tracking::Tracker tracker(load_target_models(content), tracking::TrackerSettings{},
                              camera_matching_renderer(camera.size()));
    tracking::RuntimeFeed feed(runtime, tracker);
    auto* window = static_cast<GLFWwindow*>(window_context.native_handle());
    WindowInput input;
    input.runtime = &runtime;
    input.reference = renderer.options().reference_resolution;
    glfwSetWindowUserPointer(window, &input);
    install_callbacks(window);
    runtime.set_input_source([&input] { input.deliver(); });

    cv::Mat picture, rgb;
    const auto prepare = [&](double time) {
        if (!camera.next(time, picture)) return;
        feed.submit(picture, 1.0 / kFps);
        cv::cvtColor(picture, rgb, cv::COLOR_BGR2RGB);
        renderer.set_camera_image(rgb.cols, rgb.rows, {rgb.data, rgb.total() * rgb.elemSize()});
    };
    prepare(0.0);
    if (!runtime.begin(0) || runtime.scenes().active() == nullptr) {
        say_first_scene_did_not_load(o.content, err);
        return kExitFailed;
    }
    int frames = 0;
    FrameRate rate;
    const std::vector<std::string> targets = content.target_names();
    while (!window_context.should_close() && (!o.frames || frames < *o.frames)) {
        runtime.step();
        renderer.draw(runtime.scenes().active(), runtime.clock().frame(), runtime.clock().time());
        rate.frame(FrameRate::Clock::now());
        OverlayPicture panel;
        if (input.overlay) panel = overlay_picture(overlay_lines(rate, runtime, targets));
        // Swaps, then polls the window's events.
        window_context.present(renderer, {panel.width, panel.height, panel.rgba});
        ++frames;
        const double next = runtime.clock().unscaled_time() + runtime.clock().nominal_step();
        prepare(next);
        if (!camera.clip_end().empty()) {
            if (!camera.go_on_after_end(next, o.loop, err)) break;
            prepare(next);
        }
    }
    runtime.set_input_source({});
    out << "ok: " << frames << " frames shown\n";
    return kExitOk;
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
    scenefile::Diagnostics diags;
    const auto content = scenefile::read_content(o.content, diags);
    if (!check_run_content(content.get(), o.content, diags, registry, o.quiet, err))
        return kExitFailed;

    std::unique_ptr<CameraPictures> camera;
    try {
        camera = std::make_unique<CameraPictures>(o);
    } catch (const std::exception& e) {
        err << "error: " << e.what() << '\n';
        return kExitFailed;
    }
    int code = kExitFailed;
    try {
        render::WindowContext window(o.window_width, o.window_height, "arprint");
        code = run_in(window, o, registry, *content, *camera, out, err);
    } catch (const std::exception& e) {
        err << "error: " << e.what() << '\n';
    }
    return code;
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
    run->add_option("--video", f->options.video, "Play this clip as the camera")
        ->type_name("FILE")
        ->excludes(camera);
    run->add_option("--frames", f->options.frames, "Close the window after N frames")
        ->check(CLI::PositiveNumber);
    f->options.window_width = kWidth;
    f->options.window_height = kHeight;
    add_size_flag(*run, f->options.window_width, f->options.window_height,
                  "Window size, default 360x640; the picture keeps its shape inside", "--window");
    run->add_flag("--loop", f->options.loop,
                  "Play the --video clip again from its start when it ends (default: close)");
    run->add_flag("--quiet", f->options.quiet, "Do not stream the log to stderr");
    run->footer(
        "Keys: O shows or hides the frame rate and tracker overlay, Space is the restart key, "
        "Escape closes the window.");
    return {run, [&registry, f](std::ostream& out, std::ostream& err) {
                RunOptions options = f->options;
                options.content = f->content;
                return run_window(options, registry, out, err);
            }};
}

}  // namespace app
