#pragma once
// Draws a scene as the phone would, into an offscreen picture:
//   1. camera image (or the first camera's background colour),
//   2. every enabled camera in scene order (the first clears, later ones
//      such as a mirror camera draw over it after clearing depth): its
//      enabled renderers' material slots, opaque queues (<= 2500) first in
//      queue order, then transparent ones (> 2500) by queue and far to near,
//   3. the camera glitch of the first drawn camera whose CameraGlitch is
//      active and enabled, over the whole picture,
//   4. the UI of every active canvas.
// Failures (a broken shader, texture or mesh) are reported once through
// the reporter and drawn magenta; nothing here throws after construction.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "host/fwd.hpp"
#include "render/ui_layout.hpp"

namespace render {

inline constexpr const char* kDefaultFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct RenderOptions {
    int width = 720;
    int height = 1280;
    // The reference of canvases that name none (render/ui_layout.hpp).
    glm::vec2 reference_resolution{720.0f, 1280.0f};
    // The phone's own screen edges; UI rects marked safeArea keep clear of them.
    SafeInsets safe_area{};
    std::string font = kDefaultFont;
};

struct FrameStats {
    int draw_calls = 0;
    bool glitch = false;
};

class FrameRenderer {
public:
    using Reporter = std::function<void(const std::string&)>;
    // Needs a current GLES 3.0 context (GlContext) for its whole life.
    FrameRenderer(std::filesystem::path content_folder, RenderOptions options, Reporter report);
    ~FrameRenderer();
    FrameRenderer(const FrameRenderer&) = delete;
    FrameRenderer& operator=(const FrameRenderer&) = delete;

    // The camera image behind the scene: rows top to bottom, 3 bytes per
    // pixel. Copied; kept until replaced. Drawn to cover the picture,
    // centred, keeping its aspect.
    void set_camera_image(int width, int height, std::span<const std::uint8_t> rgb);

    // `frame` drives the glitch; `time` is the frame's time on the run's clock.
    FrameStats draw(const host::Scene* scene, std::uint64_t frame, double time);
    // The last drawn picture, RGBA, rows top to bottom.
    void read_pixels(std::vector<std::uint8_t>& rgba) const;

    const RenderOptions& options() const;
    // The name of the GL framebuffer holding the last drawn picture (for a
    // window to show).
    std::uint32_t picture_framebuffer() const;
    // Programs, textures, buffers, vertex arrays and framebuffers made so far.
    std::size_t gl_objects_created() const;

private:
    // The passes, targets and caches: GL objects, kept out of this header.
    class State;
    std::unique_ptr<State> state_;
};

}  // namespace render
