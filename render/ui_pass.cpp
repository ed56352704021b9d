/*
 * Draws the UI over whatever the target already holds, as alpha-blended quads in output pixels. A
 * frame sets the blend state once, then the layout walk hands over each object with its rect, and
 * its components are sent to the image, raw image or text path. Images share a unit quad from the
 * cache and are placed by a matrix, while a label's glyphs are gathered into one vertex list and
 * drawn in a single call. The pass keeps references to the shader library, cache and options, so
 * these must outlive it.
 */
#include "render/ui_pass.hpp"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "render/builtin_shaders.hpp"
#include "render/draw_call.hpp"
#include "render/frame_renderer.hpp"
#include "render/gl_sizes.hpp"
#include "render/material_binding.hpp"

namespace render {

namespace {

// NaN is handled first because std::clamp would return it unchanged.
float clamp01(float v) {
    return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
}

host::Color clamped(const host::Color& c) {
    return {clamp01(c.r), clamp01(c.g), clamp01(c.b), clamp01(c.a)};
}

// The numbers reach the image shader through u_FillMethod and must agree with the values it tests.
// Leaving out a default lets the compiler warn about an enumerator without a case; the last return
// covers values outside the enum.
int fill_method_code(host::FillMethod m) {
    switch (m) {
        case host::FillMethod::Horizontal:
            return 0;
        case host::FillMethod::Vertical:
            return 1;
        case host::FillMethod::Radial90:
            return 2;
        case host::FillMethod::Radial180:
            return 3;
        case host::FillMethod::Radial360:
            return 4;
    }
    return 4;
}

}  // namespace

// Needs a current GL context. A text vertex is four floats, position then atlas coordinates, which
// gives a stride of 16 bytes with the second pair at offset 8. The buffer must be bound before the
// pointer calls, since the vertex array records whichever buffer is bound at that moment.
UiPass::UiPass(ShaderLibrary& shaders, GpuCache& cache, const RenderOptions& options,
               Reporter report)
    : shaders_(shaders), cache_(cache), options_(options), atlas_(options.font, std::move(report)) {
    glGenVertexArrays(1, &text_vao_);
    glGenBuffers(1, &text_vbo_);
    glBindVertexArray(text_vao_);
    glBindBuffer(GL_ARRAY_BUFFER, text_vbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float),
                          reinterpret_cast<const void*>(2 * sizeof(float)));
    glBindVertexArray(0);
}

UiPass::~UiPass() {
    glDeleteBuffers(1, &text_vbo_);
    glDeleteVertexArrays(1, &text_vao_);
}

// Returns before touching any GL state when no canvas is found. Otherwise depth test and face
// culling are still off afterwards, so a later pass that needs them has to enable them.
void UiPass::draw(const host::Scene& scene, double time, FrameStats& stats) {
    std::vector<host::Canvas*> canvases;
    scene.find_components(canvases, false);
    if (canvases.empty()) return;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that coverage adds up: 0.5 over 0.5 gives 0.5 + 0.5 * 0.5 =
    // 0.75. With the colour factors it would come out as 0.5.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Built from the options on each call, so a changed output size or safe area takes effect with
    // the next frame.
    const UiScreen screen{{static_cast<float>(options_.width), static_cast<float>(options_.height)},
                          options_.reference_resolution,
                          options_.safe_area};
    walk_ui(scene, screen, [&](host::Object& object, const Rect& r, const CanvasFrame& frame) {
        draw_components(object, r, frame.scale, time, stats);
    });
    glDisable(GL_BLEND);
}

// The walk has checked the object, but a component can be switched off by itself. The canvas scale
// goes to text alone, because the rects already include it while a font size does not.
void UiPass::draw_components(const host::Object& object, const Rect& r, float scale, double time,
                             FrameStats& stats) {
    for (std::size_t i = 0; i < object.component_count(); ++i) {
        const host::Component& c = object.component(i);
        if (!c.active_and_enabled()) continue;
        if (const auto* image = dynamic_cast<const host::Image*>(&c))
            draw_image(*image, r, stats);
        else if (const auto* raw = dynamic_cast<const host::RawImage*>(&c))
            draw_raw_image(*raw, r, time, stats);
        else if (const auto* text = dynamic_cast<const host::Text*>(&c))
            draw_text(*text, r, scale, stats);
    }
}

namespace {

// The unit quad onto `r` in an output of `w` × `h` pixels.
glm::mat4 rect_to_clip(float x, float y, float rw, float rh, float w, float h) {
    // Pixels have their origin at the bottom left. The quad is scaled first, then moved, then
    // projected: on a 720 by 1280 output the rect 0, 0, 360, 640 sends (1, 1) to pixel (360, 640),
    // which is the clip centre.
    const glm::mat4 ortho = glm::ortho(0.0f, w, 0.0f, h, -1.0f, 1.0f);
    return glm::scale(glm::translate(ortho, glm::vec3{x, y, 0.0f}), glm::vec3{rw, rh, 1.0f});
}

}  // namespace

namespace {

// The largest rect of the sprite's aspect inside `r`, centred.
ScreenRect fitted(const ScreenRect& r, const host::TexturePtr& sprite) {
    // Without a usable sprite or area there is no aspect to keep, and the checks also prevent a
    // division by zero. A 64 by 64 sprite in a 200 by 100 rect becomes 100 by 100, moved 50 to the
    // right.
    if (!sprite || sprite->width <= 0 || sprite->height <= 0 || r.w <= 0 || r.h <= 0) return r;
    const float aspect = static_cast<float>(sprite->width) / static_cast<float>(sprite->height);
    const float w = std::min(r.w, r.h * aspect), h = w / aspect;
    return {r.x + (r.w - w) * 0.5f, r.y + (r.h - h) * 0.5f, w, h};
}

}  // namespace

void UiPass::draw_image(const host::Image& image, const Rect& rect, FrameStats& stats) {
    const Rect r = image.preserveAspect ? fitted(rect, image.sprite) : rect;
    const LinkedProgram& p =
        shaders_.internal("ui/image", builtin::kQuadVertex, builtin::kImageFragment);
    // The program must be current before the uniforms are set, as glUniform calls write to the
    // program in use.
    glUseProgram(p.id);
    const glm::mat4 m = rect_to_clip(r.x, r.y, r.w, r.h, static_cast<float>(options_.width),
                                     static_cast<float>(options_.height));
    glUniformMatrix4fv(p.location("u_ObjectToClip"), 1, GL_FALSE, glm::value_ptr(m));
    glUniform4f(p.location("u_UvRect"), 0, 0, 1, 1);
    const host::Color c = clamped(image.color);
    glUniform4f(p.location("u_Tint"), c.r, c.g, c.b, c.a);
    glUniform1f(p.location("u_Fill"), image.fill_amount());
    glUniform1i(p.location("u_FillMethod"), fill_method_code(image.fillMethod));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, cache_.texture(image.sprite));
    draw_mesh(cache_.quad(), stats.draw_calls);
}

// With a material, its own shader draws the quad and the image's color is not passed on. Without
// one, the built-in image program is used as for an Image, but always with a full fill.
void UiPass::draw_raw_image(const host::RawImage& image, const Rect& r, double time,
                            FrameStats& stats) {
    const glm::mat4 m = rect_to_clip(r.x, r.y, r.w, r.h, static_cast<float>(options_.width),
                                     static_cast<float>(options_.height));
    if (image.material) {
        // The replaceable material draws with its own shader; the raw
        // image's texture stands in for a _MainTex the material lacks.
        const ShaderLibrary::Entry e = shaders_.get(image.material->shader());
        bind_material(*e.program, *image.material, cache_,
                      DrawUniforms{m, static_cast<float>(time)}, image.texture);
        draw_mesh(cache_.quad(), stats.draw_calls);
        return;
    }
    const LinkedProgram& p =
        shaders_.internal("ui/image", builtin::kQuadVertex, builtin::kImageFragment);
    glUseProgram(p.id);
    glUniformMatrix4fv(p.location("u_ObjectToClip"), 1, GL_FALSE, glm::value_ptr(m));
    glUniform4f(p.location("u_UvRect"), 0, 0, 1, 1);
    const host::Color c = clamped(image.color);
    glUniform4f(p.location("u_Tint"), c.r, c.g, c.b, c.a);
    // Uniform values stay with the program, which draw_image shares. Without this reset, a raw
    // image drawn after a half-filled Image would be cut in half too.
    glUniform1f(p.location("u_Fill"), 1.0f);
    glUniform1i(p.location("u_FillMethod"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, cache_.texture(image.texture));
    draw_mesh(cache_.quad(), stats.draw_calls);
}

// Wraps and measures the label first, then lays out each line again to rasterise its glyphs and
// collect their quads. Nothing is drawn when the font is absent, the size is out of range or the
// text has no visible glyphs.
void UiPass::draw_text(const host::Text& text, const Rect& r, float scale, FrameStats& stats) {
    if (!atlas_.ready()) return;
    const LabelBlock block = lay_out_label(atlas_, text, r.w, scale);
    if (block.lines.empty()) return;
    // The block is centred in the rect both ways; each line is centred
    // across (a single line's ascent and descent are centred).
    const float top = r.y + (r.h + block.height) * 0.5f;
    text_vertices_.clear();
    for (std::size_t i = 0; i < block.lines.size(); ++i) {
        const TextLayout layout = atlas_.layout(block.lines[i].text, block.pixel_size);
        // Glyph offsets from the pen are whole pixels, so a rounded origin helps atlas texels land
        // on output pixels; between them, linear sampling would blur the text.
        const float ox = std::round(r.x + (r.w - layout.width) * 0.5f);
        const float oy = std::round(top - block.metrics.ascent -
                                    static_cast<float>(i) * block.metrics.line_height);
        append_glyphs(layout, ox, oy);
    }
    if (text_vertices_.empty()) return;
    const LinkedProgram& p =
        shaders_.internal("ui/text", builtin::kTextVertex, builtin::kTextFragment);
    glUseProgram(p.id);
    glUniform2f(p.location("u_Viewport"), static_cast<float>(options_.width),
                static_cast<float>(options_.height));
    const host::Color c = clamped(text.color);
    glUniform4f(p.location("u_Tint"), c.r, c.g, c.b, c.a);
    glActiveTexture(GL_TEXTURE0);
    // Bound only after the layouts above, since the first glyph creates the texture and later
    // uploads bind it on whichever unit is active.
    glBindTexture(GL_TEXTURE_2D, atlas_.texture());
    glBindVertexArray(text_vao_);
    // The array buffer binding is not part of the vertex array, so it has to be set again before
    // the upload.
    glBindBuffer(GL_ARRAY_BUFFER, text_vbo_);
    glBufferData(GL_ARRAY_BUFFER, gl_bytes_of(text_vertices_), text_vertices_.data(),
                 GL_STREAM_DRAW);
    // Four floats make a vertex and six vertices a glyph, so three glyphs are 72 floats and 18
    // vertices.
    glDrawArrays(GL_TRIANGLES, 0, gl_count(text_vertices_.size() / 4));
    ++stats.draw_calls;
    glBindVertexArray(0);
}

// Moves each box by the line's origin and splits it into two triangles along the diagonal from
// bottom left to top right. The order of the four values must match the attribute layout set up in
// the constructor.
void UiPass::append_glyphs(const TextLayout& layout, float ox, float oy) {
    for (const PlacedGlyph& g : layout.glyphs) {
        const float x0 = ox + g.x0, x1 = ox + g.x1, y0 = oy + g.y0, y1 = oy + g.y1;
        const float quad[6][4] = {{x0, y0, g.u0, g.v0}, {x1, y0, g.u1, g.v0}, {x1, y1, g.u1, g.v1},
                                  {x0, y0, g.u0, g.v0}, {x1, y1, g.u1, g.v1}, {x0, y1, g.u0, g.v1}};
        for (const auto& v : quad)
            text_vertices_.insert(text_vertices_.end(), v, v + 4);
    }
}

}  // namespace render
