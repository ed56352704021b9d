/*
 * Draws a frame into scene_target_, and when a glitch is active filters that picture into
 * post_target_. The public class only forwards to State, which owns the targets, the shader and
 * asset caches and the UI pass. The passes share GL's current state, such as the bound framebuffer
 * and the depth and blend switches, so their order in draw() matters. draw() records in
 * last_framebuffer_ where the picture ended up, and read_pixels() and picture_framebuffer() rely
 * on that.
 */
#include "render/frame_renderer.hpp"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "host/ar.hpp"
#include "host/camera_glitch.hpp"
#include "host/object.hpp"
#include "host/renderer.hpp"
#include "render/builtin_shaders.hpp"
#include "render/draw_call.hpp"
#include "render/gl_texture.hpp"
#include "render/gpu_cache.hpp"
#include "render/material_binding.hpp"
#include "render/shader_library.hpp"
#include "render/ui_pass.hpp"

namespace render {

namespace {

// Queues up to this one draw opaque (depth written, no blending); above it
// transparent (blended, depth tested but not written).
constexpr int kLastOpaqueQueue = 2500;

// One material slot of one renderer, with its sort keys. The pointers are borrowed from the scene
// and are used only within draw_cameras().
struct DrawItem {
    const host::Renderer* renderer;
    const host::Material* material;
    glm::mat4 object_to_world;
    int queue;
    float view_depth;  // distance along the view direction
    // Position in collection order; it breaks ties, so equal items keep the same order from frame
    // to frame.
    std::size_t order;
};

// NaN is tested first because std::clamp would hand it back unchanged.
float clamp01(float v) {
    return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
}

}  // namespace

class FrameRenderer::State {
public:
    State(std::filesystem::path content_folder, RenderOptions options, Reporter report);
    ~State();
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    void set_camera_image(int width, int height, std::span<const std::uint8_t> rgb);
    FrameStats draw(const host::Scene* scene, std::uint64_t frame, double time);
    void read_pixels(std::vector<std::uint8_t>& rgba) const;
    std::size_t gl_objects_created() const;

    RenderOptions options_;
    // Stays 0 until the first draw().
    GLuint last_framebuffer_ = 0;

private:
    struct Target {
        GLuint framebuffer = 0, color = 0, depth = 0;
    };
    Target make_target();
    void free_target(Target& t);
    void draw_background(const host::Scene* scene, FrameStats& stats);
    void draw_cameras(const host::Scene& scene, double time, FrameStats& stats,
                      const host::CameraGlitch*& glitch);
    void draw_glitch(const host::CameraGlitch& glitch, std::uint64_t frame, FrameStats& stats);

    // Declaration order matters: shaders_ and cache_ are constructed from report_, and ui_, which
    // is built from all three, is destroyed before them.
    Reporter report_;
    ShaderLibrary shaders_;
    GpuCache cache_;
    std::unique_ptr<UiPass> ui_;
    Target scene_target_, post_target_;
    // Only compared by address, never dereferenced, so the old scene may already be gone.
    const host::Scene* last_scene_ = nullptr;
    GLuint camera_texture_ = 0;
    int camera_width_ = 0, camera_height_ = 0;
    // Kept apart from the size: a refused image clears this flag, while the texture's storage
    // stays ready for the next image of that size.
    bool has_camera_image_ = false;
    // Counts creations and is not lowered on deletion.
    std::size_t own_objects_ = 0;
};

FrameRenderer::State::State(std::filesystem::path content_folder, RenderOptions options,
                            Reporter report)
    : options_(std::move(options)),
      report_(std::move(report)),
      shaders_(std::move(content_folder), report_),
      cache_(report_) {
    // Positive sizes also keep the aspect division in draw_background() away from zero.
    if (options_.width <= 0 || options_.height <= 0 || options_.width > 8192 ||
        options_.height > 8192)
        throw std::invalid_argument("render: expected a size from 1x1 to 8192x8192");
    // Takes the member options_, since the parameter has been moved from.
    ui_ = std::make_unique<UiPass>(shaders_, cache_, options_, report_);
    scene_target_ = make_target();
    post_target_ = make_target();
    glGenTextures(1, &camera_texture_);
    ++own_objects_;
    // The passes' programs are built now, so the first frame makes no more.
    shaders_.fallback();
    shaders_.internal("background", builtin::kQuadVertex, builtin::kBackgroundFragment);
    shaders_.internal("glitch", builtin::kQuadVertex, builtin::kGlitchFragment);
    shaders_.internal("ui/image", builtin::kQuadVertex, builtin::kImageFragment);
    shaders_.internal("ui/text", builtin::kTextVertex, builtin::kTextFragment);
}

// The members' own destructors run after this body, so the GL context must outlast the whole
// object.
FrameRenderer::State::~State() {
    glDeleteTextures(1, &camera_texture_);
    free_target(scene_target_);
    free_target(post_target_);
}

// Colour is a texture so that the glitch pass can sample it; depth is never sampled, so a
// renderbuffer will do. The new framebuffer is left bound.
FrameRenderer::State::Target FrameRenderer::State::make_target() {
    Target t;
    glGenFramebuffers(1, &t.framebuffer);
    glGenTextures(1, &t.color);
    glGenRenderbuffers(1, &t.depth);
    own_objects_ += 3;
    glBindTexture(GL_TEXTURE_2D, t.color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, options_.width, options_.height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, nullptr);
    // The storage has one level, while GL's default minifying filter expects mipmaps, so a filter
    // without them is set.
    set_texture_sampling(GL_NEAREST, GL_CLAMP_TO_EDGE);
    glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, options_.width, options_.height);
    glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        throw std::runtime_error("render: the offscreen framebuffer is incomplete");
    return t;
}

// GL ignores the name 0 in these calls, so resetting the target makes a second call harmless.
void FrameRenderer::State::free_target(Target& t) {
    glDeleteFramebuffers(1, &t.framebuffer);
    glDeleteTextures(1, &t.color);
    glDeleteRenderbuffers(1, &t.depth);
    t = {};
}

std::size_t FrameRenderer::State::gl_objects_created() const {
    return own_objects_ + cache_.objects_created() + shaders_.programs_built() +
           ui_->objects_created();
}

void FrameRenderer::State::set_camera_image(int width, int height,
                                            std::span<const std::uint8_t> rgb) {
    // The sign checks come first so the casts cannot wrap, and the product is taken in size_t so
    // it does not overflow int. A 640x480 image must have 921600 bytes.
    if (width <= 0 || height <= 0 ||
        rgb.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3) {
        report_("render: camera image: expected " + std::to_string(width) + "x" +
                std::to_string(height) + " RGB bytes, found " + std::to_string(rgb.size()) +
                "; not shown");
        // A bad image also hides the previous one; the background colour shows instead.
        has_camera_image_ = false;
        return;
    }
    glBindTexture(GL_TEXTURE_2D, camera_texture_);
    // Rows are tightly packed. With GL's default alignment of 4, a row 5 pixels wide would be read
    // as 16 bytes instead of 15.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Storage is allocated again only when the size changes; the sampling settings belong to the
    // texture and last through later updates.
    if (width != camera_width_ || height != camera_height_) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, width, height, 0, GL_RGB, GL_UNSIGNED_BYTE,
                     rgb.data());
        set_texture_sampling(GL_LINEAR, GL_CLAMP_TO_EDGE);
        camera_width_ = width;
        camera_height_ = height;
    } else {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE,
                        rgb.data());
    }
    has_camera_image_ = true;
}

void FrameRenderer::State::draw_background(const host::Scene* scene, FrameStats& stats) {
    // Black stays when there is no scene or no active camera.
    host::Color bg{0.0f, 0.0f, 0.0f, 1.0f};
    if (scene != nullptr) {
        std::vector<host::Camera*> cameras;
        scene->find_components(cameras, false);
        for (const host::Camera* c : cameras)
            if (c->active_and_enabled()) {
                bg = c->backgroundColor;
                break;
            }
    }
    glClearColor(clamp01(bg.r), clamp01(bg.g), clamp01(bg.b), 1.0f);
    glClearDepthf(1.0f);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!has_camera_image_) return;
    // Cover: the image fills the picture, centred, its aspect kept, the
    // overhang cut. Texture rows run top to bottom, so v is flipped.
    const float out_aspect =
        static_cast<float>(options_.width) / static_cast<float>(options_.height);
    const float img_aspect = static_cast<float>(camera_width_) / static_cast<float>(camera_height_);
    // su and sv are the shares of the image that remain visible. A 1920x1080 image in a 720x1280
    // picture has aspects 1.778 and 0.5625, so su is 0.316 and sv stays 1: the sides are cut.
    float su = 1.0f, sv = 1.0f;
    if (img_aspect > out_aspect)
        su = out_aspect / img_aspect;
    else
        sv = img_aspect / out_aspect;
    const LinkedProgram& p =
        shaders_.internal("background", builtin::kQuadVertex, builtin::kBackgroundFragment);
    glUseProgram(p.id);
    // Maps the unit quad onto the whole clip square: 0 goes to -1 and 1 goes to 1.
    const glm::mat4 full =
        glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3{-1, -1, 0}), glm::vec3{2, 2, 1});
    glUniformMatrix4fv(p.location("u_ObjectToClip"), 1, GL_FALSE, glm::value_ptr(full));
    // Half of the cut falls on each side. With sv = 0.5, v starts at 0.75 at the bottom of the
    // picture and runs down to 0.25 at the top.
    glUniform4f(p.location("u_UvRect"), (1.0f - su) * 0.5f, 1.0f - (1.0f - sv) * 0.5f, su, -sv);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, camera_texture_);
    // With the depth test off GL writes no depth either, so the image leaves the cleared depth as
    // it is and cannot hide the scene.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    draw_mesh(cache_.quad(), stats.draw_calls);
}

void FrameRenderer::State::draw_cameras(const host::Scene& scene, double time, FrameStats& stats,
                                        const host::CameraGlitch*& glitch) {
    std::vector<host::Camera*> cameras;
    scene.find_components(cameras, false);
    std::vector<host::Renderer*> renderers;
    scene.find_components(renderers, false);
    std::vector<DrawItem> items;
    // Built once and shared by all cameras of this frame.
    const host::TrackingVisibility tracking(scene);
    bool first = true;
    for (const host::Camera* camera : cameras) {
        if (!camera->active_and_enabled()) continue;
        if (!first) glClear(GL_DEPTH_BUFFER_BIT);
        first = false;
        if (glitch == nullptr)
            if (const auto* g = camera->get_component<host::CameraGlitch>();
                g != nullptr && g->active_and_enabled())
                glitch = g;
        const glm::mat4 view = camera->world_to_camera_matrix();
        const glm::mat4 view_to_clip = camera->projection_matrix() * view;
        // A mirroring camera turns every triangle's winding over; front
        // faces follow it so meshes are not drawn inside out.
        glFrontFace(camera->reverses_winding() ? GL_CW : GL_CCW);

        // Rebuilt for each camera, since the depth depends on its view; the vector keeps its
        // capacity.
        items.clear();
        std::size_t order = 0;
        for (const host::Renderer* r : renderers) {
            if (!r->active_and_enabled() || !r->mesh || tracking.hidden(r->object())) continue;
            const glm::mat4 model = r->object().transform().local_to_world();
            // model[3] is the object's origin in world space. The camera looks along negative z,
            // so a view z of -5 becomes a depth of 5. Sorting goes by this origin, not by the
            // nearest vertex.
            const float depth = -(view * model[3]).z;
            // Each slot that holds a material becomes its own draw of the whole mesh.
            for (const host::MaterialPtr& m : r->drawn_materials()) {
                if (!m) continue;
                items.push_back({r, m.get(), model, m->render_queue(), depth, order++});
            }
        }
        // Items in queue 3000 at depth 2, queue 2000, and queue 3000 at depth 8 are drawn as queue
        // 2000, then depth 8, then depth 2. Depth is ignored for opaque items, which fall back to
        // collection order within a queue.
        std::stable_sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
            const bool ta = a.queue > kLastOpaqueQueue, tb = b.queue > kLastOpaqueQueue;
            if (ta != tb) return !ta;
            if (a.queue != b.queue) return a.queue < b.queue;
            if (ta && a.view_depth != b.view_depth) return a.view_depth > b.view_depth;
            return a.order < b.order;
        });
        // The background pass may have switched the depth test off.
        glEnable(GL_DEPTH_TEST);
        // Equal depth must pass so that a second material slot can draw over the first on the same
        // mesh.
        glDepthFunc(GL_LEQUAL);
        for (const DrawItem& item : items) {
            const bool transparent = item.queue > kLastOpaqueQueue;
            if (transparent) {
                glEnable(GL_BLEND);
                // Alpha has its own factors so that the picture stays opaque: alpha 0.5 over 1
                // gives 0.5 + 0.5 = 1, where the colour factors would give 0.25 + 0.5 = 0.75.
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                                    GL_ONE_MINUS_SRC_ALPHA);
                // Without depth writes, a transparent surface cannot block another one drawn after
                // it.
                glDepthMask(GL_FALSE);
            } else {
                glDisable(GL_BLEND);
                glDepthMask(GL_TRUE);
            }
            const GpuCache::MeshEntry mesh = cache_.mesh(item.renderer->mesh);
            if (mesh.mesh == nullptr) continue;
            const ShaderLibrary::Entry shader = shaders_.get(item.material->shader());
            const bool fallback = shader.fallback || mesh.fallback;
            const LinkedProgram& program = mesh.fallback ? shaders_.fallback() : *shader.program;
            if (fallback)
                glDisable(GL_CULL_FACE);
            else
                glEnable(GL_CULL_FACE);
            bind_material(
                program, *item.material, cache_,
                DrawUniforms{view_to_clip * item.object_to_world, static_cast<float>(time)});
            draw_mesh(*mesh.mesh, stats.draw_calls);
        }
    }
    // GL state outlives this function, so the settings changed per item and per camera are put
    // back for the passes that follow.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
}

// Writes to the second target because GL does not define sampling a texture while drawing into it.
// No clear is needed: the quad covers the whole picture with blending off. post_target_ stays
// bound afterwards.
void FrameRenderer::State::draw_glitch(const host::CameraGlitch& g, std::uint64_t frame,
                                       FrameStats& stats) {
    glBindFramebuffer(GL_FRAMEBUFFER, post_target_.framebuffer);
    const LinkedProgram& p =
        shaders_.internal("glitch", builtin::kQuadVertex, builtin::kGlitchFragment);
    glUseProgram(p.id);
    const glm::mat4 full =
        glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3{-1, -1, 0}), glm::vec3{2, 2, 1});
    glUniformMatrix4fv(p.location("u_ObjectToClip"), 1, GL_FALSE, glm::value_ptr(full));
    // Both textures have their rows bottom to top, so v is not flipped here, unlike the camera
    // image.
    glUniform4f(p.location("u_UvRect"), 0, 0, 1, 1);
    // Keeps the low 32 bits, so frame 4294967297 looks like frame 1.
    glUniform1ui(p.location("u_Frame"), static_cast<GLuint>(frame & 0xFFFFFFFFu));
    // The shader raises this value to a power, which GLSL leaves undefined for a negative base.
    glUniform1f(p.location("u_ScanLineJitter"), clamp01(g.scanLineJitter));
    glUniform1f(p.location("u_VerticalJump"), clamp01(g.verticalJump));
    glUniform1f(p.location("u_HorizontalShake"), clamp01(g.horizontalShake));
    glUniform1f(p.location("u_ColorDrift"), clamp01(g.colorDrift));
    // The shader turns v into a row number with this: v = 0.5 at height 1280 is row 640.
    glUniform2f(p.location("u_Viewport"), static_cast<float>(options_.width),
                static_cast<float>(options_.height));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, scene_target_.color);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    draw_mesh(cache_.quad(), stats.draw_calls);
}

FrameStats FrameRenderer::State::draw(const host::Scene* scene, std::uint64_t frame, double time) {
    FrameStats stats;
    glViewport(0, 0, options_.width, options_.height);
    glBindFramebuffer(GL_FRAMEBUFFER, scene_target_.framebuffer);
    // Set before the early return, so a frame without a scene can be read back too.
    last_framebuffer_ = scene_target_.framebuffer;
    // A new scene may have dropped assets: their GL copies go with them.
    if (scene != last_scene_) {
        // This runs only on a change of scene address, including a change to or from null; assets
        // dropped within one scene wait until then.
        cache_.collect();
        last_scene_ = scene;
    }
    draw_background(scene, stats);
    // Without a scene the picture is the background alone, with neither glitch nor UI.
    if (scene == nullptr) return stats;
    const host::CameraGlitch* glitch = nullptr;
    draw_cameras(*scene, time, stats, glitch);
    if (glitch != nullptr) {
        draw_glitch(*glitch, frame, stats);
        last_framebuffer_ = post_target_.framebuffer;
        stats.glitch = true;
    }
    // No framebuffer is bound for the UI: post_target_ is still bound after a glitch and
    // scene_target_ otherwise. Coming last, the UI is not distorted.
    ui_->draw(*scene, time, stats);
    return stats;
}

// Flips the rows in place by swapping from both ends: with 5 rows, 0 and 4 then 1 and 3 change
// places and row 2 stays. The caller's vector is resized, so passing the same one again saves
// allocations.
void FrameRenderer::State::read_pixels(std::vector<std::uint8_t>& rgba) const {
    const auto w = static_cast<std::size_t>(options_.width);
    const auto h = static_cast<std::size_t>(options_.height);
    rgba.resize(w * h * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, last_framebuffer_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Waits until the queued drawing is done, then fills 3686400 bytes for a 720x1280 picture.
    glReadPixels(0, 0, options_.width, options_.height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // GL's rows run bottom to top; pictures run top to bottom.
    for (std::size_t y = 0; y < h / 2; ++y)
        std::swap_ranges(rgba.begin() + static_cast<std::ptrdiff_t>(y * w * 4),
                         rgba.begin() + static_cast<std::ptrdiff_t>((y + 1) * w * 4),
                         rgba.begin() + static_cast<std::ptrdiff_t>((h - 1 - y) * w * 4));
}

FrameRenderer::FrameRenderer(std::filesystem::path content_folder, RenderOptions options,
                             Reporter report)
    : state_(std::make_unique<State>(std::move(content_folder), std::move(options),
                                     std::move(report))) {}

// Defined here because unique_ptr needs the complete State to delete it.
FrameRenderer::~FrameRenderer() = default;

void FrameRenderer::set_camera_image(int width, int height, std::span<const std::uint8_t> rgb) {
    state_->set_camera_image(width, height, rgb);
}

FrameStats FrameRenderer::draw(const host::Scene* scene, std::uint64_t frame, double time) {
    return state_->draw(scene, frame, time);
}

void FrameRenderer::read_pixels(std::vector<std::uint8_t>& rgba) const {
    state_->read_pixels(rgba);
}

// The reference is valid as long as the renderer lives.
const RenderOptions& FrameRenderer::options() const {
    return state_->options_;
}

// Ask again after each draw: the name changes when a glitch starts or stops.
std::uint32_t FrameRenderer::picture_framebuffer() const {
    return state_->last_framebuffer_;
}

std::size_t FrameRenderer::gl_objects_created() const {
    return state_->gl_objects_created();
}

}  // namespace render
