// The window backend under a real X server: Xvfb (started here when no
// display is set), so CI needs no screen.

#include <GLES3/gl3.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "render/window_context.hpp"
#include "tests/render/render_fixture.hpp"

extern char** environ;

namespace {

using namespace render_testing;

// An Xvfb of this test's own, on a display number picked from the pid.
class VirtualDisplay {
public:
    VirtualDisplay() {
        if (std::getenv("DISPLAY") != nullptr) return;
        const std::string display = ":" + std::to_string(200 + getpid() % 700);
        std::vector<std::string> args = {"/usr/bin/Xvfb", display,     "-screen", "0",
                                         "320x240x24",    "-nolisten", "tcp"};
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
            pid_ = -1;
            problem = "cannot start /usr/bin/Xvfb (package xvfb)";
            return;
        }
        const std::string socket = "/tmp/.X11-unix/X" + display.substr(1);
        for (int i = 0; i < 100 && !std::filesystem::exists(socket); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!std::filesystem::exists(socket)) problem = "Xvfb did not come up on " + display;
        setenv("DISPLAY", display.c_str(), 1);
    }
    ~VirtualDisplay() {
        if (pid_ < 0) return;
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        unsetenv("DISPLAY");
    }
    std::string problem;

private:
    pid_t pid_ = -1;
};

TEST(Window, ShowsTheRenderersPictureInAGles3Window) {
    VirtualDisplay display;
    ASSERT_TRUE(display.problem.empty()) << display.problem;
    std::unique_ptr<render::WindowContext> window;
    try {
        window = std::make_unique<render::WindowContext>(90, 160, "arprint test");
    } catch (const std::exception& e) {
        FAIL() << e.what();
    }
    EXPECT_EQ(
        std::string(reinterpret_cast<const char*>(glGetString(GL_VERSION))).rfind("OpenGL ES 3", 0),
        0u);
    testing_support::RuntimeFixture rt;
    rt.load([](host::Scene& s) {
        add_camera(s);
        add_quad(s, "Quad", {0, 0, 5}, 2.0f, material("unlit/color", {1, 0, 0, 1}));
    });
    render::FrameRenderer renderer(demo_content(),
                                   render::RenderOptions{.width = 90, .height = 160},
                                   [](const std::string&) {});
    for (int i = 0; i < 3; ++i) {
        rt.frames(1);
        renderer.draw(rt.runtime.scenes().active(), rt.frame(), 0.0);
        window->present(renderer);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_FALSE(window->should_close());
    std::vector<std::uint8_t> pixels;
    renderer.read_pixels(pixels);  // the offscreen picture is still there after presenting
    EXPECT_EQ(pixels[(80 * 90 + 45) * 4], 255);
}

}  // namespace
