#pragma once
// Renderers and cameras as components.

#include <vector>

#include "host/assets.hpp"
#include "host/component.hpp"
#include "host/fwd.hpp"
#include "host/math.hpp"

namespace host {

enum class RendererKind { Mesh, SkinnedMesh };

class Renderer : public Component {
public:
    MeshPtr mesh;
    std::vector<MaterialPtr> sharedMaterials;  // authored; shared with every user

    RendererKind kind() const { return kind_; }

    // The shared material of slot 0 (no copy).
    MaterialPtr shared_material() const;
    void set_shared_material(MaterialPtr m);
    // This renderer's own copies: made on the first call, reused afterwards.
    const std::vector<MaterialPtr>& materials();
    MaterialPtr material();
    // Slots drawn: own copies where made, shared otherwise.
    const std::vector<MaterialPtr>& drawn_materials() const;
    bool owns_copies() const { return own_made_; }

protected:
    explicit Renderer(RendererKind kind) : kind_(kind) {}

private:
    RendererKind kind_;
    bool own_made_ = false;
    std::vector<MaterialPtr> own_;
};

class MeshRenderer final : public Renderer {
public:
    MeshRenderer() : Renderer(RendererKind::Mesh) {}
    static void describe(Fields<MeshRenderer>& f);
};

class SkinnedMeshRenderer final : public Renderer {
public:
    SkinnedMeshRenderer() : Renderer(RendererKind::SkinnedMesh) {}
    static void describe(Fields<SkinnedMeshRenderer>& f);
};

// Projection follows the settings unless a matrix has been set; the same for
// the world-to-camera matrix, which otherwise follows the transform. View
// space looks down -z (the object's +z is its forward axis).
class Camera final : public Component {
public:
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    float aspect = 16.0f / 9.0f;
    bool orthographic = false;
    float orthographicSize = 5.0f;
    Color backgroundColor{0.0f, 0.0f, 0.0f, 1.0f};

    Mat4 projection_matrix() const;
    void set_projection_matrix(const Mat4& m);
    void reset_projection_matrix() { projection_set_ = false; }
    Mat4 world_to_camera_matrix() const;
    void set_world_to_camera_matrix(const Mat4& m);
    void reset_world_to_camera_matrix() { view_set_ = false; }
    // True when world-to-clip (projection × world-to-camera) has a negative
    // determinant, i.e. the camera mirrors the picture (a flipped projection,
    // a negatively scaled camera object). A plain camera's is positive, since
    // the world-to-camera matrix already turns +z forward into view space's -z.
    // The renderer swaps its front-face rule for such a camera so meshes are
    // not drawn inside out.
    bool reverses_winding() const;

    static void describe(Fields<Camera>& f);

private:
    bool projection_set_ = false;
    bool view_set_ = false;
    Mat4 projection_{1.0f};
    Mat4 view_{1.0f};
};

}  // namespace host
