#include "render/window_context.hpp"

#define GLFW_INCLUDE_ES3
#include <GLFW/glfw3.h>

#include <stdexcept>

#include "render/frame_renderer.hpp"

namespace render {

namespace {

std::string glfw_reason() {
    const char* text = nullptr;
    glfwGetError(&text);
    return text != nullptr ? text : "no reason given";
}

GLFWwindow* as_window(void* w) {
    return static_cast<GLFWwindow*>(w);
}

}  // namespace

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
    glfwMakeContextCurrent(w);
    glfwSwapInterval(1);
}

// GLFW stays initialised for the process, as the headless EGL display does:
// terminating it unloads the driver, whose own allocations then read as
// leaks of unknown origin.
WindowContext::~WindowContext() {
    glfwDestroyWindow(as_window(window_));
}

bool WindowContext::should_close() const {
    return glfwWindowShouldClose(as_window(window_)) == GLFW_TRUE;
}

void WindowContext::present(const FrameRenderer& renderer) {
    int w = 0, h = 0;
    glfwGetFramebufferSize(as_window(window_), &w, &h);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, renderer.picture_framebuffer());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, renderer.options().width, renderer.options().height, 0, 0, w, h,
                      GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glfwSwapBuffers(as_window(window_));
    glfwPollEvents();
}

}  // namespace render
