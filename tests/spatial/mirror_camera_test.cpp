#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "spatial/mirror_camera.hpp"
#include "spatial/spatial_fixture.hpp"

namespace {

using host::Mat4;
using host::Vec3;
using spatial::MirCam;
using testing_support::SpatialFixture;

class MirrorCamera : public ::testing::Test {
protected:
    // A camera at (0, 1, -4), turned a little, with a mirror camera beside it.
    void build(bool with_camera = true, Vec3 authored_flip = {-1.0f, 1.0f, 1.0f}) {
        f.load([&, with_camera, authored_flip](host::Scene& scene) {
            auto& o = scene.create_root("MirrorCam");
            o.transform().local_position = Vec3{0.0f, 1.0f, -4.0f};
            o.transform().local_rotation = host::Quat(glm::radians(Vec3{5.0f, 10.0f, 0.0f}));
            if (with_camera) {
                camera = &o.add_component<host::Camera>();
                // Matrices set by someone earlier: the mirror resets both first.
                camera->set_projection_matrix(Mat4(2.0f));
                camera->set_world_to_camera_matrix(Mat4(3.0f));
            }
            mirror = &f.named(o.add_component<MirCam>());
            mirror->x = authored_flip.x;
            mirror->y = authored_flip.y;
            mirror->z = authored_flip.z;
        });
    }
    // Where a view-space point lands on the picture (normalised device space).
    glm::vec3 ndc(Vec3 view) const {
        const glm::vec4 clip = camera->projection_matrix() * glm::vec4(view, 1.0f);
        return glm::vec3(clip) / clip.w;
    }
    static Mat4 plain(const host::Camera& c) {
        return glm::perspective(glm::radians(c.fieldOfView), c.aspect, c.nearClip, c.farClip);
    }

    SpatialFixture f;
    host::Camera* camera = nullptr;
    MirCam* mirror = nullptr;
};

TEST_F(MirrorCamera, FlipsThePictureLeftToRightAtStart) {
    for (const Vec3 authored : {Vec3{-1.0f, 1.0f, 1.0f}, Vec3{1.0f, 1.0f, 1.0f}}) {
        build(true, authored);
        f.frames(1);
        EXPECT_EQ(mirror->Cam.get(), camera);
        // Follows the transform again.
        EXPECT_NE(camera->world_to_camera_matrix(), Mat4(3.0f));
        const Mat4 p = plain(*camera);
        Mat4 mirrored = p;
        mirrored[0] = -p[0];
        EXPECT_EQ(camera->projection_matrix(), mirrored);

        // A point right of the view lands left; up, down and depth stay.
        const Vec3 point{1.0f, 0.5f, -10.0f};
        const glm::vec4 unmirrored = p * glm::vec4(point, 1.0f);
        const glm::vec3 expected = glm::vec3(unmirrored) / unmirrored.w;
        const glm::vec3 seen = ndc(point);
        EXPECT_LT(seen.x, 0.0f);
        EXPECT_FLOAT_EQ(seen.x, -expected.x);
        EXPECT_FLOAT_EQ(seen.y, expected.y);
        EXPECT_FLOAT_EQ(seen.z, expected.z);
        EXPECT_TRUE(f.errors().empty());
    }
}

// The matrix of the start is kept: later settings and re-showing change nothing.
TEST_F(MirrorCamera, KeepsTheMatrixOfItsStart) {
    build();
    f.frames(1);
    const Mat4 fixed = camera->projection_matrix();
    camera->fieldOfView = 90.0f;
    camera->aspect = 1.0f;
    f.at("MirrorCam").set_active(false);
    f.frames(1);
    f.at("MirrorCam").set_active(true);
    f.frames(2);
    EXPECT_EQ(camera->projection_matrix(), fixed);
}

// The renderer swaps its front-face rule for a mirroring camera only.
TEST_F(MirrorCamera, ReversesTheWindingOnlyOnceMirrored) {
    build();
    camera->reset_projection_matrix();
    camera->reset_world_to_camera_matrix();
    EXPECT_FALSE(camera->reverses_winding());
    camera->orthographic = true;
    EXPECT_FALSE(camera->reverses_winding());
    camera->orthographic = false;
    f.frames(1);
    EXPECT_TRUE(camera->reverses_winding());
    // A camera object mirrored by its scale reverses the winding too.
    host::Camera& other = f.at("MirrorCam").create_child("Scaled").add_component<host::Camera>();
    other.object().transform().local_scale = Vec3{-1.0f, 1.0f, 1.0f};
    EXPECT_TRUE(other.reverses_winding());
}

TEST_F(MirrorCamera, WithoutACameraFailsOnceAndChangesNothing) {
    build(false);
    f.frames(3);
    ASSERT_EQ(f.errors().size(), 1u);
    EXPECT_EQ(f.errors()[0], "error: MirrorCam MirCam.start: missing reference 'Cam': not set");
}

}  // namespace
