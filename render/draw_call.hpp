#pragma once
// The one place draws are issued, so every pass counts them the same way.

#include <GLES3/gl3.h>

#include "render/gpu_cache.hpp"

namespace render {

inline void draw_mesh(const GpuMesh& mesh, int& draw_calls) {
    glBindVertexArray(mesh.vao);
    glDrawElements(GL_TRIANGLES, mesh.index_count, GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
    ++draw_calls;
}

}  // namespace render
