#include "scenefile/builtin_meshes.hpp"

namespace scenefile {

namespace {

// One face of a unit shape: four corners around `normal`, two triangles.
void add_face(host::Mesh& m, host::Vec3 centre, host::Vec3 u, host::Vec3 v, host::Vec3 normal) {
    const auto base = static_cast<std::uint32_t>(m.positions.size());
    // Texture coordinates as in glTF: v = 0 is the picture's top row (the
    // first row of its PNG), so a texture stands upright on the face.
    const host::Vec2 uvs[] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    const host::Vec3 corners[] = {centre - u - v, centre + u - v, centre + u + v, centre - u + v};
    for (int i = 0; i < 4; ++i) {
        m.positions.push_back(corners[i]);
        m.normals.push_back(normal);
        m.uvs.push_back(uvs[i]);
    }
    for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
        m.indices.push_back(base + i);
}

}  // namespace

std::vector<host::MeshPtr> builtin_meshes() {
    auto quad = std::make_shared<host::Mesh>();
    quad->name = "builtin:quad";
    // 1 x 1 in the xy plane, seen from the front along +z.
    add_face(*quad, {0, 0, 0}, {0.5f, 0, 0}, {0, 0.5f, 0}, {0, 0, -1});

    auto cube = std::make_shared<host::Mesh>();
    cube->name = "builtin:cube";
    const host::Vec3 axes[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int a = 0; a < 3; ++a) {
        const host::Vec3 n = axes[a];
        const host::Vec3 u = axes[(a + 1) % 3] * 0.5f;
        const host::Vec3 v = axes[(a + 2) % 3] * 0.5f;
        add_face(*cube, n * 0.5f, u, v, n);
        add_face(*cube, -n * 0.5f, v, u, -n);
    }
    return {quad, cube};
}

}  // namespace scenefile
