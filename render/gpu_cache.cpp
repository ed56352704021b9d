#include "render/gpu_cache.hpp"

#include <cstdint>
#include <limits>
#include <vector>

#include "render/gl_sizes.hpp"
#include "render/gl_texture.hpp"

namespace render {

namespace {

// Interleaved: position, normal, uv.
struct Vertex {
    float p[3], n[3], uv[2];
};

std::string texture_problem(const host::Texture& t) {
    // Signs are tested before the casts below, where a negative size would become a huge unsigned
    // one.
    if (t.width <= 0 || t.height <= 0 || t.rgba.empty()) return "it has no pixels";
    // Four bytes per pixel with no row padding, so 2x3 must hold exactly 24 bytes. glTexImage2D
    // gets a bare pointer and would read past the end of a shorter buffer.
    const auto expected =
        static_cast<std::size_t>(t.width) * static_cast<std::size_t>(t.height) * 4;
    if (t.rgba.size() != expected)
        return "expected " + std::to_string(expected) + " bytes of RGBA for " +
               std::to_string(t.width) + "x" + std::to_string(t.height) + ", found " +
               std::to_string(t.rgba.size());
    return {};
}

std::string mesh_problem(const host::Mesh& m) {
    if (m.positions.empty() || m.indices.empty()) return "it has no triangles";
    if (m.indices.size() % 3 != 0) return "its index count is not a multiple of 3";
    if (m.indices.size() > static_cast<std::size_t>(std::numeric_limits<GLsizei>::max()))
        return "its " + std::to_string(m.indices.size()) + " indices are more than one draw takes";
    // The first bad index ends the scan: with 4 vertices, 3 passes and 4 is refused.
    for (std::uint32_t i : m.indices)
        if (i >= m.positions.size())
            return "index " + std::to_string(i) + " is past its " +
                   std::to_string(m.positions.size()) + " vertices";
    return {};
}

// Unit cube around the origin, for a mesh that cannot be drawn.
host::Mesh unit_cube() {
    host::Mesh m;
    for (int axis = 0; axis < 3; ++axis) {
        for (float side : {-0.5f, 0.5f}) {
            host::Vec3 n{0.0f}, u{0.0f}, v{0.0f};
            n[axis] = side;
            u[(axis + 1) % 3] = 0.5f;
            // The sign of v follows the side, so u x v points outwards on both faces of an axis
            // and all six wind the same way. For axis 0 and side -0.5, u is (0, 0.5, 0) and v is
            // (0, 0, -0.5); their cross product points along -x, as n does.
            v[(axis + 2) % 3] = side > 0 ? 0.5f : -0.5f;
            // Taken before the corners are added, so the face's indices start at its own vertices.
            // Corners are not shared because each face needs its own normal: 6 faces give 24
            // vertices and 36 indices.
            const auto base = static_cast<std::uint32_t>(m.positions.size());
            for (const host::Vec3 corner : {n - u - v, n + u - v, n + u + v, n - u + v}) {
                m.positions.push_back(corner);
                m.normals.push_back(n * 2.0f);
            }
            for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
                m.indices.push_back(base + i);
        }
    }
    return m;
}

}  // namespace

// The reporter must be callable, since it is invoked without a test for empty. The built-in
// textures and meshes count towards objects_created() too: 2 textures plus 3 objects for each of 2
// meshes makes 8.
GpuCache::GpuCache(Reporter report) : report_(std::move(report)) {
    const unsigned char white[4] = {255, 255, 255, 255};
    const unsigned char magenta[4] = {255, 0, 255, 255};
    white_ = make_texture(1, 1, white);
    magenta_ = make_texture(1, 1, magenta);
    host::Mesh quad;
    quad.positions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    quad.uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    quad.indices = {0, 1, 2, 0, 2, 3};
    quad_ = make_mesh(quad);
    cube_ = make_mesh(unit_cube());
}

GpuCache::~GpuCache() {
    for (auto& [key, slot] : textures_)
        if (!slot.failed) glDeleteTextures(1, &slot.gl);
    for (auto& [key, slot] : meshes_)
        if (!slot.failed) free_mesh(slot.gl);
    glDeleteTextures(1, &white_);
    glDeleteTextures(1, &magenta_);
    free_mesh(quad_);
    free_mesh(cube_);
}

GLuint GpuCache::make_texture(int width, int height, const unsigned char* rgba) {
    GLuint id = 0;
    glGenTextures(1, &id);
    ++created_;
    glBindTexture(GL_TEXTURE_2D, id);
    // Rows are tightly packed. An alignment of 8 left by other code would misread rows of odd
    // width.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // Only level 0 is uploaded, so the minifying filter must be one without mipmaps, or the
    // texture would be incomplete.
    set_texture_sampling(GL_LINEAR, GL_REPEAT);
    return id;
}

// Fills gaps instead of refusing them: missing normals become (0, 0, -1) and missing uvs (0, 0),
// which the quad and the cube rely on. Indices are not checked here, so asset meshes go through
// mesh_problem first.
GpuMesh GpuCache::make_mesh(const host::Mesh& m) {
    std::vector<Vertex> vertices(m.positions.size());
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        Vertex& v = vertices[i];
        const host::Vec3 p = m.positions[i];
        const host::Vec3 n = i < m.normals.size() ? m.normals[i] : host::Vec3{0, 0, -1};
        const host::Vec2 uv = i < m.uvs.size() ? m.uvs[i] : host::Vec2{0, 0};
        v = {{p.x, p.y, p.z}, {n.x, n.y, n.z}, {uv.x, uv.y}};
    }
    GpuMesh g;
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vertices);
    glGenBuffers(1, &g.indices);
    created_ += 3;
    // Bound before the buffers, because the vertex array records the index buffer binding and, at
    // each glVertexAttribPointer, the array buffer bound at that moment.
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vertices);
    glBufferData(GL_ARRAY_BUFFER, gl_bytes_of(vertices), vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, gl_bytes_of(m.indices), m.indices.data(), GL_STATIC_DRAW);
    // Eight floats make a stride of 32 bytes, with the normal at byte 12 and the uv at byte 24.
    constexpr auto stride = static_cast<GLsizei>(sizeof(Vertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(Vertex, n)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(Vertex, uv)));
    // Unbound so that a later index buffer binding does not land in this mesh.
    glBindVertexArray(0);
    g.index_count = gl_count(m.indices.size());
    return g;
}

void GpuCache::free_mesh(GpuMesh& m) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vertices);
    glDeleteBuffers(1, &m.indices);
    // Zeroed names make a repeated call harmless, since GL ignores deleting 0.
    m = {};
}

GLuint GpuCache::texture(const host::TexturePtr& t) {
    if (!t) return white_;
    auto it = textures_.find(t.get());
    // A freed asset's address may be reused by a new one: the weak pointer tells.
    if (it != textures_.end() && it->second.asset.lock() != t) {
        if (!it->second.failed) glDeleteTextures(1, &it->second.gl);
        textures_.erase(it);
        it = textures_.end();
    }
    if (it == textures_.end()) {
        Slot<host::Texture, GLuint> slot{t, 0, false};
        if (const std::string problem = texture_problem(*t); !problem.empty()) {
            report_("render: texture \"" + t->name + "\": " + problem + "; drawn magenta");
            slot.failed = true;
        } else {
            // Pixels are read only on this first use; later edits to the same asset do not reach
            // GL.
            slot.gl = make_texture(t->width, t->height, t->rgba.data());
        }
        it = textures_.emplace(t.get(), slot).first;
    }
    return it->second.failed ? magenta_ : it->second.gl;
}

GpuCache::MeshEntry GpuCache::mesh(const host::MeshPtr& m) {
    if (!m) return {nullptr, false};
    auto it = meshes_.find(m.get());
    // An expired slot locks to null, which differs from m, so the stale copy is freed before the
    // new upload.
    if (it != meshes_.end() && it->second.asset.lock() != m) {
        if (!it->second.failed) free_mesh(it->second.gl);
        meshes_.erase(it);
        it = meshes_.end();
    }
    if (it == meshes_.end()) {
        Slot<host::Mesh, GpuMesh> slot{m, {}, false};
        if (const std::string problem = mesh_problem(*m); !problem.empty()) {
            report_("render: mesh \"" + m->name + "\": " + problem + "; drawn as a magenta cube");
            slot.failed = true;
        } else {
            slot.gl = make_mesh(*m);
        }
        it = meshes_.emplace(m.get(), slot).first;
    }
    if (it->second.failed) return {&cube_, true};
    // Points into a map node, which stays put as other meshes are added but dies when collect() or
    // a reused address removes the entry.
    return {&it->second.gl, false};
}

void GpuCache::collect() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.asset.expired()) {
            if (!it->second.failed) glDeleteTextures(1, &it->second.gl);
            // erase hands back the next entry; the erased iterator can no longer be advanced.
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (it->second.asset.expired()) {
            if (!it->second.failed) free_mesh(it->second.gl);
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace render
