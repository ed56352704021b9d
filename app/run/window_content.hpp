#pragma once
// The content running in the window: read and checked, its targets'
// models loaded (a target that cannot be read refuses the load, as in every
// command that tracks), and a scripted run of it on the real clock, drawn
// in the window with the window's camera and shown there frame by frame.
//
// The window, its camera, its input and the sound device outlive the
// content, so a reload (`run --watch`) makes a new WindowContent beside the
// old one, and the old keeps running when the new one cannot load.

#include <filesystem>
#include <memory>
#include <ostream>

#include "app/run/gl_drawing.hpp"
#include "app/run/scripted_run.hpp"
#include "app/run/window_camera.hpp"
#include "app/run/window_input.hpp"
#include "app/run/window_overlay.hpp"
#include "render/window_context.hpp"
#include "scenefile/content.hpp"
#include "tracking/tracker.hpp"

namespace audio {
class OpenAlOutput;
}

namespace app {

// The picture drawn in the window, before it is letterboxed into it.
inline constexpr int kWindowPictureWidth = 360, kWindowPictureHeight = 640;

// What every load of the content shares.
struct WindowSetup {
    std::filesystem::path folder;
    const host::TypeRegistry& registry;
    WindowCamera& camera;
    WindowInput& input;
    audio::OpenAlOutput* sound = nullptr;  // none: the run plays without sound
    bool quiet = false;                    // no warnings, no log on stderr
    render::SafeInsets safe_area{};        // of the picture, as the hit test takes them
};

class WindowContent {
public:
    // The content read and checked and its targets' models loaded, before
    // any window opens; null after printing every problem to `err`.
    static std::unique_ptr<WindowContent> read(const WindowSetup& setup, std::ostream& err);
    // Its run made, drawn in `window`, and its first scene begun; false
    // after printing why to `err`.
    bool start(render::WindowContext& window, std::ostream& err);
    ~WindowContent();
    WindowContent(const WindowContent&) = delete;
    WindowContent& operator=(const WindowContent&) = delete;

    // The window's events go to this content's runtime from now on.
    void take_input();
    // Runs one frame on the real clock and shows it in the window; the
    // next frame's camera picture is prepared after it.
    void step();
    // When the frame after this one is expected (unscaled seconds).
    double next_frame_time() const;

private:
    explicit WindowContent(const WindowSetup& setup) : setup_(setup) {}
    bool read_checked(std::ostream& err);
    void present(const render::FrameRenderer& renderer);

    WindowSetup setup_;
    render::WindowContext* window_ = nullptr;
    std::unique_ptr<scenefile::Content> content_;
    std::unique_ptr<tracking::Tracker> tracker_;
    DrawnRun drawn_;  // the run and its drawing in the window
    FrameRate rate_;
};

}  // namespace app
