/*
 * Decides which materials a renderer draws with and which matrices a camera projects through, and
 * declares the authored fields of both. A renderer starts on its shared materials and moves to
 * private copies once materials() or material() is called; set_shared_material moves it back. A
 * camera derives each matrix from its settings or transform on every call, unless a stored matrix
 * overrides it until the matching reset.
 */
#include "host/renderer.hpp"

#include <glm/gtc/matrix_transform.hpp>

#include "host/object.hpp"
#include "host/registry.hpp"

namespace host {

MaterialPtr Renderer::shared_material() const {
    return sharedMaterials.empty() ? nullptr : sharedMaterials.front();
}

void Renderer::set_shared_material(MaterialPtr m) {
    if (sharedMaterials.empty()) {
        sharedMaterials.push_back(std::move(m));
    } else {
        sharedMaterials.front() = std::move(m);
    }
    // Drops the copies of all slots, not just slot 0, along with any changes made to them. The
    // next materials() call copies the shared list afresh.
    own_made_ = false;
    own_.clear();
}

const std::vector<MaterialPtr>& Renderer::materials() {
    // A flag, not own_.empty(), records that copying was done, since a renderer without slots has
    // an empty list of copies too. Later edits to sharedMaterials do not reach copies already
    // made.
    if (!own_made_) {
        own_made_ = true;
        own_.clear();
        own_.reserve(sharedMaterials.size());
        for (const MaterialPtr& m : sharedMaterials) {
            // An empty slot stays as null, so slot numbers agree in both lists.
            own_.push_back(m ? std::make_shared<Material>(*m) : nullptr);
        }
    }
    return own_;
}

MaterialPtr Renderer::material() {
    const auto& own = materials();
    return own.empty() ? nullptr : own.front();
}

const std::vector<MaterialPtr>& Renderer::drawn_materials() const {
    return own_made_ ? own_ : sharedMaterials;
}

void MeshRenderer::describe(Fields<MeshRenderer>& f) {
    // A mesh renderer and a skinned one may share an object (a blink hides
    // one of them, a dissolve drives the other): each kind is its own.
    f.about(
        "Draws a mesh at its object's transform with one material per slot. Disabling "
        "the component hides the mesh while its object stays active.");
    // The authored name "materials" fills sharedMaterials; the private copies are not a field.
    f.field("mesh", &MeshRenderer::mesh,
            "The mesh drawn: a glTF file of the package or a built-in one (\"builtin:quad\").")
        .field("materials", &MeshRenderer::sharedMaterials,
               "One shared material per slot. Behaviours that ask for the renderer's material "
               "get its own copy, made on first request, so they change only this renderer.");
    f.one_per_object_of_kind("MeshRenderer");
}

void SkinnedMeshRenderer::describe(Fields<SkinnedMeshRenderer>& f) {
    f.about(
        "Draws a mesh deformed by a skeleton, with one material per slot; a kind of its "
        "own, so an object may carry one next to a MeshRenderer (dissolves and blinks "
        "choose the kind).");
    f.field("mesh", &SkinnedMeshRenderer::mesh, "The skinned mesh drawn.")
        .field("materials", &SkinnedMeshRenderer::sharedMaterials,
               "One shared material per slot; behaviours change the renderer's own copies.");
    f.one_per_object_of_kind("SkinnedMeshRenderer");
}

Mat4 Camera::projection_matrix() const {
    if (projection_set_) return projection_;
    if (orthographic) {
        // Half extents: size 5 with aspect 16/9 spans -5 to 5 vertically and about -8.89 to 8.89
        // horizontally.
        const float h = orthographicSize;
        const float w = h * aspect;
        return glm::ortho(-w, w, -h, h, nearClip, farClip);
    }
    return glm::perspective(glm::radians(fieldOfView), aspect, nearClip, farClip);
}

void Camera::set_projection_matrix(const Mat4& m) {
    projection_ = m;
    projection_set_ = true;
}

Mat4 Camera::world_to_camera_matrix() const {
    if (view_set_) return view_;
    // Forward is +z for objects; view space looks down -z.
    const Mat4 flip_z = glm::scale(Mat4(1.0f), Vec3{1.0f, 1.0f, -1.0f});
    // The inverse must come first, then the flip: for an unrotated, unscaled object at the origin,
    // a point at z = 5 ends at z = -5, in front of the camera. A stored view matrix gets no such
    // flip, so it must already look down -z.
    return flip_z * glm::inverse(object().transform().local_to_world());
}

bool Camera::reverses_winding() const {
    // Goes through the getters, so stored matrices count. Mirroring one axis in either matrix
    // turns the sign negative; mirroring one in both cancels out.
    return glm::determinant(projection_matrix() * world_to_camera_matrix()) < 0.0f;
}

void Camera::set_world_to_camera_matrix(const Mat4& m) {
    view_ = m;
    view_set_ = true;
}

void Camera::describe(Fields<Camera>& f) {
    f.about(
        "Draws the scene from its object, looking along the object's +z. The AR camera "
        "carries one; a MirCam on it mirrors the picture.");
    f.field("fieldOfView", &Camera::fieldOfView, "Vertical field of view in degrees.")
        .field("nearClip", &Camera::nearClip, "Nearest distance drawn, in world units.")
        .field("farClip", &Camera::farClip, "Farthest distance drawn, in world units.")
        .field("aspect", &Camera::aspect, "Width divided by height of the projection.")
        .field("orthographic", &Camera::orthographic,
               "When set, a parallel projection instead of a perspective one.")
        .field("orthographicSize", &Camera::orthographicSize,
               "Half the visible height in world units, for an orthographic camera.")
        .field("backgroundColor", &Camera::backgroundColor,
               "Colour behind everything where no camera picture covers it (the first active "
               "camera's counts).");
}

}  // namespace host
