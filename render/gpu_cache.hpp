#pragma once
// GL copies of the host's textures and meshes, made on first use and kept
// while the asset lives, so a steady frame creates no GL objects. An asset
// that cannot be uploaded (no pixels, a size that does not match, indices
// past the vertices) is reported once and drawn with the magenta stand-in.

#include <GLES3/gl3.h>

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "host/assets.hpp"

namespace render {

struct GpuMesh {
    GLuint vao = 0, vertices = 0, indices = 0;
    GLsizei index_count = 0;
};

class GpuCache {
public:
    using Reporter = std::function<void(const std::string&)>;
    explicit GpuCache(Reporter report);
    ~GpuCache();
    GpuCache(const GpuCache&) = delete;
    GpuCache& operator=(const GpuCache&) = delete;

    // Null gives the white texture (a sampler with nothing bound reads 1).
    GLuint texture(const host::TexturePtr& t);
    struct MeshEntry {
        const GpuMesh* mesh;  // null: nothing to draw (no mesh set)
        bool fallback;        // the magenta stand-in cube for a broken mesh
    };
    MeshEntry mesh(const host::MeshPtr& m);
    // The unit quad (0..1 in x and y) the UI and full-screen passes use.
    const GpuMesh& quad() const { return quad_; }

    // GL objects (textures, buffers, vertex arrays) made so far.
    std::size_t objects_created() const { return created_; }
    // Drops copies of assets that are gone.
    void collect();

private:
    template <class T, class G>
    struct Slot {
        std::weak_ptr<T> asset;
        G gl;
        bool failed = false;
    };
    GLuint make_texture(int width, int height, const unsigned char* rgba);
    GpuMesh make_mesh(const host::Mesh& m);
    void free_mesh(GpuMesh& m);

    Reporter report_;
    std::size_t created_ = 0;
    GLuint white_ = 0, magenta_ = 0;
    GpuMesh quad_, cube_;
    std::map<const host::Texture*, Slot<host::Texture, GLuint>> textures_;
    std::map<const host::Mesh*, Slot<host::Mesh, GpuMesh>> meshes_;
};

}  // namespace render
