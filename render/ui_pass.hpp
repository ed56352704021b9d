#pragma once
// The UI layer over the picture, laid out by render/ui_layout.hpp. Objects
// draw depth-first in child order, parents under children; on each object
// its Image, RawImage and Text components draw in component order. Labels
// are centred in their rect both ways, line by line. Colours are clamped to
// 0..1 here and only here.

#include <GLES3/gl3.h>

#include <functional>
#include <string>

#include "host/object.hpp"
#include "host/scene.hpp"
#include "host/ui.hpp"
#include "render/gpu_cache.hpp"
#include "render/shader_library.hpp"
#include "render/text_atlas.hpp"
#include "render/text_wrap.hpp"
#include "render/ui_layout.hpp"

namespace render {

struct RenderOptions;
struct FrameStats;

class UiPass {
public:
    using Reporter = std::function<void(const std::string&)>;
    UiPass(ShaderLibrary& shaders, GpuCache& cache, const RenderOptions& options, Reporter report);
    ~UiPass();
    UiPass(const UiPass&) = delete;
    UiPass& operator=(const UiPass&) = delete;

    void draw(const host::Scene& scene, double time, FrameStats& stats);
    std::size_t objects_created() const { return 2 + atlas_.objects_created(); }

private:
    using Rect = ScreenRect;
    void draw_components(const host::Object& object, const Rect& r, float scale, double time,
                         FrameStats& stats);
    void draw_image(const host::Image& image, const Rect& r, FrameStats& stats);
    void draw_raw_image(const host::RawImage& image, const Rect& r, double time, FrameStats& stats);
    void draw_text(const host::Text& text, const Rect& r, float scale, FrameStats& stats);
    void append_glyphs(const TextLayout& layout, float ox, float oy);

    ShaderLibrary& shaders_;
    GpuCache& cache_;
    const RenderOptions& options_;
    TextAtlas atlas_;
    GLuint text_vao_ = 0, text_vbo_ = 0;
    std::vector<float> text_vertices_;
};

}  // namespace render
