#pragma once
// A window with a GLES 3.0 context (GLFW, through EGL), for watching content
// run. The renderer draws offscreen as it does headless; present() scales
// its picture into the window, keeping its shape (letterbox: black bars at
// the sides or at the top and bottom), with an optional overlay picture at
// its bottom-left corner. GLFW's state is process-wide: it is initialised with
// the first window and kept until the process ends.

#include <cstdint>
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

// A small RGBA picture drawn over the window's picture, top row first.
struct Overlay {
    int width = 0, height = 0;
    std::span<const std::uint8_t> rgba;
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
    // The GLFWwindow, for a caller that takes the window's input.
    void* native_handle() const { return window_; }

private:
    void draw_overlay(const Overlay& overlay, const Viewport& picture);

    void* window_ = nullptr;  // GLFWwindow
    unsigned overlay_texture_ = 0, overlay_framebuffer_ = 0;
};

}  // namespace render
