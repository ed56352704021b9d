#pragma once
// A window with a GLES 3.0 context (GLFW, through EGL), for watching content
// run. The renderer draws offscreen as it does headless; present() scales
// its picture into the window. GLFW's state is process-wide: it is
// initialised with the first window and kept until the process ends.

#include <string>

namespace render {

class FrameRenderer;

class WindowContext {
public:
    // Makes the window's context current. Throws std::runtime_error with
    // GLFW's reason (no display, no GLES 3.0) when it cannot be made.
    WindowContext(int width, int height, const std::string& title);
    ~WindowContext();
    WindowContext(const WindowContext&) = delete;
    WindowContext& operator=(const WindowContext&) = delete;

    bool should_close() const;
    // The renderer's last picture into the window, then swap and poll events.
    void present(const FrameRenderer& renderer);
    // The GLFWwindow, for a caller that takes the window's input.
    void* native_handle() const { return window_; }

private:
    void* window_ = nullptr;  // GLFWwindow
};

}  // namespace render
