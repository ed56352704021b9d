#pragma once
// A window with a GLES 3.0 context (GLFW, through EGL), for watching content
// run. The renderer draws offscreen as it does headless; present() scales
// its picture into the window, keeping its shape (letterbox: black bars at
// the sides or at the top and bottom), with an optional overlay picture at
// its bottom-left corner. GLFW's state is process-wide: it is initialised with
// the first window and kept until the process ends.
//
// What the user does comes out as WindowEvents while present() polls: the
// left button and the pointer in the picture's pixels (through the
// letterbox, y up), and the keys the app knows. Escape closes the window.

#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace render {

class FrameRenderer;

// A rectangle of the window, in pixels from its bottom-left corner.
struct Viewport {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Viewport&) const = default;
};

// The largest rectangle of the picture's shape centred in the window.
Viewport letterbox(int picture_width, int picture_height, int window_width, int window_height);

// A point of the window (pixels from its top-left corner, as the pointer
// reports it) in the letterboxed picture's pixels from its bottom-left
// corner; outside 0..width, 0..height when it is on a bar.
struct PicturePoint {
    float x = 0.0f, y = 0.0f;
    bool operator==(const PicturePoint&) const = default;
};
PicturePoint picture_point(int picture_width, int picture_height, int window_width,
                           int window_height, double x, double y);

// A small RGBA picture drawn over the window's picture, top row first.
struct Overlay {
    int width = 0, height = 0;
    std::span<const std::uint8_t> rgba;
};

struct WindowEvent {
    enum class Kind { PointerDown, PointerUp, PointerMove, KeyDown, KeyUp };
    Kind kind = Kind::PointerMove;
    float x = 0.0f, y = 0.0f;  // the pointer, in pixels of the last picture shown
    std::string key;           // "space" or "o" (a held key repeats no KeyDown)
};

class WindowContext {
public:
    // Makes the window's context current. Throws std::runtime_error with
    // GLFW's reason (no display, no GLES 3.0) when it cannot be made.
    WindowContext(int width, int height, const std::string& title);
    ~WindowContext();
    WindowContext(const WindowContext&) = delete;
    WindowContext& operator=(const WindowContext&) = delete;

    bool should_close() const;
    // compose(), then swap and poll events.
    void present(const FrameRenderer& renderer, const Overlay& overlay = {});
    // The renderer's last picture, letterboxed, and the overlay into the
    // window's back buffer, not shown yet (a screenshot reads it there).
    void compose(const FrameRenderer& renderer, const Overlay& overlay = {});
    // Where the window's events go from now on (none: nowhere).
    void on_event(std::function<void(const WindowEvent&)> listener) {
        listener_ = std::move(listener);
    }

private:
    static void install_callbacks(void* window);
    // Pointer events before a picture was shown are dropped: they land nowhere.
    void pointer(WindowEvent::Kind kind, double x, double y) const;
    void key(const char* name, bool down) const;
    void draw_overlay(const Overlay& overlay, const Viewport& picture);

    void* window_ = nullptr;  // GLFWwindow
    std::function<void(const WindowEvent&)> listener_;
    int picture_width_ = 0, picture_height_ = 0;  // of the last picture composed
    unsigned overlay_texture_ = 0, overlay_framebuffer_ = 0;
};

}  // namespace render
