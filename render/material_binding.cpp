/*
 * Sets the program's uniforms for one draw by walking its active list, so material values it does
 * not use are ignored.
 */
#include "render/material_binding.hpp"

#include <glm/gtc/type_ptr.hpp>

namespace render {

void bind_material(const LinkedProgram& program, const host::Material& material, GpuCache& cache,
                   const DrawUniforms& draw, const host::TexturePtr& main_texture_default) {
    // Must come first: glUniform calls write to the program in use.
    glUseProgram(program.id);
    for (const ActiveUniform& u : program.uniforms) {
        // Matched by name before the switch, so a material cannot override it.
        if (u.name == "u_ObjectToClip") {
            glUniformMatrix4fv(u.location, 1, GL_FALSE, glm::value_ptr(draw.object_to_clip));
            continue;
        }
        if (u.name == "u_Time") {
            glUniform1f(u.location, draw.time);
            continue;
        }
        switch (u.type) {
            case GL_FLOAT: {
                auto it = material.floats().find(u.name);
                // A missing value is written as 0, since the program would otherwise keep the
                // previous material's.
                glUniform1f(u.location, it == material.floats().end() ? 0.0f : it->second);
                break;
            }
            case GL_FLOAT_VEC4: {
                auto it = material.colors().find(u.name);
                const host::Color c = it == material.colors().end() ? host::Color{} : it->second;
                glUniform4f(u.location, c.r, c.g, c.b, c.a);
                break;
            }
            case GL_SAMPLER_2D: {
                auto it = material.textures().find(u.name);
                host::TexturePtr t = it == material.textures().end() ? nullptr : it->second;
                // Other samplers left null get the cache's white texture.
                if (!t && u.name == "_MainTex") t = main_texture_default;
                // Selected before the lookup, because a first upload binds its texture on the
                // active unit.
                glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(u.texture_unit));
                glBindTexture(GL_TEXTURE_2D, cache.texture(t));
                break;
            }
            default:
                break;
        }
    }
    // Later texture binds elsewhere then land on unit 0.
    glActiveTexture(GL_TEXTURE0);
}

}  // namespace render
