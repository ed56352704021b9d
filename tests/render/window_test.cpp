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

// A red quad `size` wide in front of the camera, drawn into a 90x160 picture.
auto red_quad(float size) {
    return [size](host::Scene& s) {
        add_camera(s);
        add_quad(s, "Quad", {0, 0, 5}, size, material("unlit/color", {1, 0, 0, 1}));
    };
}
const render::RenderOptions kPicture{.width = 90, .height = 160};

// Null with `problem` set when the display or the window could not be had.
std::unique_ptr<render::WindowContext> open_window(int width, int height, std::string& problem) {
    if (!problem.empty()) return nullptr;
    try {
        return std::make_unique<render::WindowContext>(width, height, "arprint test");
    } catch (const std::exception& e) {
        problem = e.what();
        return nullptr;
    }
}

TEST(Window, ShowsTheRenderersPictureInAGles3Window) {
    VirtualDisplay display;
    std::string problem = display.problem;
    const auto window = open_window(90, 160, problem);
    ASSERT_TRUE(window) << problem;
    EXPECT_EQ(
        std::string(reinterpret_cast<const char*>(glGetString(GL_VERSION))).rfind("OpenGL ES 3", 0),
        0u);
    testing_support::RuntimeFixture rt;
    rt.load(red_quad(2.0f));
    render::FrameRenderer renderer(demo_content(), kPicture, [](const std::string&) {});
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

TEST(Window, LetterboxKeepsThePicturesShape) {
    struct Case {
        int pw, ph, ww, wh;
        render::Viewport shown;
    };
    // clang-format off
    const Case cases[] = {
        {360, 640, 360, 640, {0, 0, 360, 640}},     // the picture's own size
        {360, 640, 640, 480, {185, 0, 270, 480}},   // wide window: bars at the sides
        {360, 640, 360, 1000, {0, 180, 360, 640}},  // tall window: bars above and below
        {720, 1280, 1, 1, {0, 0, 1, 1}},
        {360, 640, 0, 480, {}},                     // a minimised window shows nothing
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(render::letterbox(c.pw, c.ph, c.ww, c.wh), c.shown)
            << c.pw << "x" << c.ph << " in " << c.ww << "x" << c.wh;
}

// The pointer is reported from the window's top-left corner, y down; the
// picture's pixels run from its bottom-left corner, y up, inside the bars.
TEST(Window, APointerPointIsMappedThroughTheLetterboxIntoThePicture) {
    struct Case {
        const char* name;
        int ww, wh;
        double x, y;
        render::PicturePoint seen;
    };
    // clang-format off
    const Case cases[] = {
        {"own size, top-left",     360, 640, 0, 0,     {0, 640}},
        {"own size, bottom-right", 360, 640, 360, 640, {360, 0}},
        {"twice the size, centre", 720, 1280, 360, 640, {180, 320}},
        {"wide: picture's left edge", 640, 480, 185, 240, {0, 320}},
        {"wide: on the left bar",  640, 480, 50, 480,  {-180, 0}},
        {"tall: bottom bar",       360, 1000, 180, 1000, {180, -180}},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(render::picture_point(360, 640, c.ww, c.wh, c.x, c.y), c.seen) << c.name;
}

// In a window wider than the picture, the picture sits in the middle with
// black bars beside it, and the overlay in its bottom-left corner.
TEST(Window, ShowsThePictureLetterboxedWithItsOverlay) {
    VirtualDisplay display;
    std::string problem = display.problem;
    const auto window = open_window(200, 160, problem);
    ASSERT_TRUE(window) << problem;
    testing_support::RuntimeFixture rt;
    rt.load(red_quad(20.0f));
    render::FrameRenderer renderer(demo_content(), kPicture, [](const std::string&) {});
    rt.frames(1);
    renderer.draw(rt.runtime.scenes().active(), rt.frame(), 0.0);
    const std::vector<std::uint8_t> white(8 * 4 * 4, 255);
    window->compose(renderer, {8, 4, white});
    const int w = 200, h = 160;  // no window manager to resize it
    std::vector<std::uint8_t> shown(static_cast<std::size_t>(w * h) * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, shown.data());
    const auto red_at = [&](int x, int y) {
        return shown[static_cast<std::size_t>(y * w + x) * 4];
    };
    const auto green_at = [&](int x, int y) {
        return shown[static_cast<std::size_t>(y * w + x) * 4 + 1];
    };
    EXPECT_EQ(red_at(20, 80), 0);     // the bar on the left
    EXPECT_EQ(red_at(180, 80), 0);    // and on the right
    EXPECT_EQ(red_at(100, 80), 255);  // the picture, at its own shape: 90 wide from x 55
    EXPECT_EQ(green_at(100, 80), 0);
    EXPECT_EQ(green_at(57, 2), 255);  // the overlay, 8x4 at the picture's corner
    EXPECT_EQ(green_at(57, 6), 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
