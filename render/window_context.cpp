/*
 * Shows an offscreen renderer's picture in a GLFW window and turns mouse and keyboard input into
 * events in that picture's coordinates. Each present() composes the back buffer, swaps it and then
 * polls, and polling is what runs the GLFW callbacks, which reach the object through the window's
 * user pointer. Drawing and input share the letterbox arithmetic, and compose() records the
 * picture size that pointer events are later mapped with. The GL calls go to whichever context is
 * current, so the one made current by the constructor must still be so.
 */
#include "render/window_context.hpp"

#define GLFW_INCLUDE_ES3
#include <GLFW/glfw3.h>

#include <algorithm>
#include <stdexcept>

#include "render/frame_renderer.hpp"

namespace render {

namespace {

// glfwGetError also clears the error it returns, so a second call for the same failure would find
// no reason.
std::string glfw_reason() {
    const char* text = nullptr;
    glfwGetError(&text);
    return text != nullptr ? text : "no reason given";
}

GLFWwindow* as_window(void* w) {
    return static_cast<GLFWwindow*>(w);
}

// Valid only once the constructor has stored `this` in the window; the class cannot be copied or
// moved, so the pointer holds until destruction.
const WindowContext& context_of(GLFWwindow* w) {
    return *static_cast<const WindowContext*>(glfwGetWindowUserPointer(w));
}

}  // namespace

void WindowContext::install_callbacks(void* handle) {
    GLFWwindow* window = as_window(handle);
    glfwSetMouseButtonCallback(window, [](GLFWwindow* w, int button, int action, int) {
        if (button != GLFW_MOUSE_BUTTON_LEFT) return;
        double x = 0, y = 0;
        // GLFW's button callback carries no position, so it is asked for here.
        glfwGetCursorPos(w, &x, &y);
        context_of(w).pointer(
            action == GLFW_PRESS ? WindowEvent::Kind::PointerDown : WindowEvent::Kind::PointerUp, x,
            y);
    });
    glfwSetCursorPosCallback(window, [](GLFWwindow* w, double x, double y) {
        context_of(w).pointer(WindowEvent::Kind::PointerMove, x, y);
    });
    glfwSetKeyCallback(window, [](GLFWwindow* w, int key, int, int action, int) {
        if (action == GLFW_REPEAT) return;
        const bool down = action == GLFW_PRESS;
        // This only raises the window's close flag; the window stays until its owner sees
        // should_close() and destroys the object.
        if (key == GLFW_KEY_ESCAPE && down) glfwSetWindowShouldClose(w, GLFW_TRUE);
        if (key == GLFW_KEY_SPACE) context_of(w).key("space", down);
        if (key == GLFW_KEY_O) context_of(w).key("o", down);
    });
}

Viewport letterbox(int picture_width, int picture_height, int window_width, int window_height) {
    if (picture_width <= 0 || picture_height <= 0 || window_width <= 0 || window_height <= 0)
        return {};
    // Compared in 64 bits: the products of two sizes pass int's range.
    const auto pw = static_cast<std::int64_t>(picture_width),
               ph = static_cast<std::int64_t>(picture_height);
    Viewport v{0, 0, window_width, window_height};
    // A 1080x1920 picture in a 1000x1000 window compares 1080000 with 1920000, so the height stays
    // 1000, the width becomes 562 and x is 219.
    if (pw * window_height > ph * window_width)
        v.height = std::max(1, static_cast<int>(ph * window_width / pw));  // bars above and below
    else
        v.width = std::max(1, static_cast<int>(pw * window_height / ph));  // bars at the sides
    v.x = (window_width - v.width) / 2;
    v.y = (window_height - v.height) / 2;
    return v;
}

// With a 200x100 picture in a 400x400 window the rectangle is 400x200 at y 100. The pointer at
// (200, 100) is then half across and 0 down, which gives (100, 100), the middle of the picture's
// top edge.
PicturePoint picture_point(int picture_width, int picture_height, int window_width,
                           int window_height, double x, double y) {
    const Viewport v = letterbox(picture_width, picture_height, window_width, window_height);
    // An empty viewport has zero sizes; the floor of 1 keeps these divisions defined.
    const double across = (x - v.x) / std::max(v.width, 1),
                 down = (y - (window_height - v.y - v.height)) / std::max(v.height, 1);
    return {static_cast<float>(across * picture_width),
            static_cast<float>((1.0 - down) * picture_height)};
}

WindowContext::WindowContext(int width, int height, const std::string& title) {
    if (glfwInit() != GLFW_TRUE) throw std::runtime_error("cannot open a window: " + glfw_reason());
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
    glfwWindowHint(GLFW_CONTEXT_CREATION_API, GLFW_EGL_CONTEXT_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    GLFWwindow* w = glfwCreateWindow(width, height, title.c_str(), nullptr, nullptr);
    if (w == nullptr) {
        const std::string reason = glfw_reason();
        throw std::runtime_error("cannot open a GLES 3.0 window: " + reason);
    }
    window_ = w;
    // Set before the callbacks are installed, since each of them that reports an event
    // dereferences it.
    glfwSetWindowUserPointer(w, this);
    install_callbacks(w);
    glfwMakeContextCurrent(w);
    // Applies to the current context, hence after the line above; swaps then wait for a screen
    // refresh, which paces present().
    glfwSwapInterval(1);
}

void WindowContext::pointer(WindowEvent::Kind kind, double x, double y) const {
    if (!listener_ || picture_width_ <= 0) return;
    int ww = 1, wh = 1;
    // Cursor positions come in window coordinates, which can differ from framebuffer pixels on
    // scaled displays, so the window size is used here and not the framebuffer size compose()
    // takes.
    glfwGetWindowSize(as_window(window_), &ww, &wh);
    const PicturePoint p = picture_point(picture_width_, picture_height_, ww, wh, x, y);
    listener_(WindowEvent{.kind = kind, .x = p.x, .y = p.y, .key = {}});
}

void WindowContext::key(const char* name, bool down) const {
    // Calling an empty std::function would throw, so without a listener the key is dropped.
    if (listener_)
        listener_(WindowEvent{.kind = down ? WindowEvent::Kind::KeyDown : WindowEvent::Kind::KeyUp,
                              .key = name});
}

// GLFW stays initialised for the process, as the headless EGL display does:
// terminating it unloads the driver, whose own allocations then read as
// leaks of unknown origin.
WindowContext::~WindowContext() {
    // GL objects go first, while their context still exists; names of 0 mean no overlay was ever
    // drawn.
    if (overlay_framebuffer_ != 0) glDeleteFramebuffers(1, &overlay_framebuffer_);
    if (overlay_texture_ != 0) glDeleteTextures(1, &overlay_texture_);
    glfwDestroyWindow(as_window(window_));
}

bool WindowContext::should_close() const {
    return glfwWindowShouldClose(as_window(window_)) == GLFW_TRUE;
}

void WindowContext::present(const FrameRenderer& renderer, const Overlay& overlay) {
    compose(renderer, overlay);
    glfwSwapBuffers(as_window(window_));
    glfwPollEvents();
}

void WindowContext::compose(const FrameRenderer& renderer, const Overlay& overlay) {
    int w = 0, h = 0;
    glfwGetFramebufferSize(as_window(window_), &w, &h);
    const int pw = renderer.options().width, ph = renderer.options().height;
    picture_width_ = pw;
    picture_height_ = ph;
    const Viewport v = letterbox(pw, ph, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, w, h);
    // Scissoring limits both clears and blits, so a rectangle left enabled would leave stale
    // pixels in the bars or cut the picture.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, renderer.picture_framebuffer());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, pw, ph, v.x, v.y, v.x + v.width, v.y + v.height, GL_COLOR_BUFFER_BIT,
                      GL_LINEAR);
    if (overlay.width > 0 && overlay.height > 0) draw_overlay(overlay, v);
    // Binds reading as well as drawing to the window again, so pixels read after compose() come
    // from the back buffer.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Uploaded into a texture of its own and copied, flipped to the window's
// bottom-up rows, inside the picture's bottom-left corner, where the
// screens keep the least.
void WindowContext::draw_overlay(const Overlay& overlay, const Viewport& picture) {
    // Created on the first overlay and reused; the texture's storage is respecified on each call,
    // so the overlay may change size between frames.
    if (overlay_texture_ == 0) {
        glGenTextures(1, &overlay_texture_);
        glGenFramebuffers(1, &overlay_framebuffer_);
    }
    glBindTexture(GL_TEXTURE_2D, overlay_texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, overlay.width, overlay.height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, overlay.rgba.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, overlay_framebuffer_);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                           overlay_texture_, 0);
    // An overlay larger than the picture is cropped, not scaled: 300 columns over a picture 200
    // wide keep the left 200, and surplus rows are lost from the bottom.
    const int width = std::min(overlay.width, picture.width),
              height = std::min(overlay.height, picture.height);
    // The destination's y runs from high to low, which does the flip: source row 0, the overlay's
    // top, lands at the upper edge.
    glBlitFramebuffer(0, 0, width, height, picture.x, picture.y + height, picture.x + width,
                      picture.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
}

}  // namespace render
