#pragma once
// How the bound 2D texture is sampled: one filter for both directions and
// one wrap mode for both axes, which is all the renderer's textures need.

#include <GLES3/gl3.h>

namespace render {

inline void set_texture_sampling(GLint filter, GLint wrap) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
}

}  // namespace render
