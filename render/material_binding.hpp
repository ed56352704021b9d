#pragma once
// A material's named properties handed to its program's uniforms of the
// same name: floats to float uniforms, colours to vec4 uniforms (unclamped,
// so an authored 255 reaches the shader as 255), textures to samplers.
// Every active uniform is written on every draw, so nothing leaks from the
// material drawn before: a float the material lacks reads 0, a colour
// white, a sampler the white texture. A property the program lacks is
// ignored at run time (`arprint check` warns about authored ones).

#include <glm/glm.hpp>

#include "host/assets.hpp"
#include "render/gpu_cache.hpp"
#include "render/shader_program.hpp"

namespace render {

// Uniforms the renderer fills itself; a material property cannot override them.
struct DrawUniforms {
    glm::mat4 object_to_clip{1.0f};  // "u_ObjectToClip"
    float time = 0.0f;               // "u_Time", seconds of the frame on the run's clock
};

void bind_material(const LinkedProgram& program, const host::Material& material, GpuCache& cache,
                   const DrawUniforms& draw,
                   const host::TexturePtr& main_texture_default = nullptr);

}  // namespace render
