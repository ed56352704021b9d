#pragma once
// Compiling and linking GLES 3.0 programs, and what a linked program asks
// for: its active uniforms by name, so material properties bind by name.

#include <GLES3/gl3.h>

#include <optional>
#include <string>
#include <vector>

namespace render {

struct ActiveUniform {
    std::string name;
    GLenum type = 0;
    GLint location = -1;
    int texture_unit = -1;  // samplers only
};

struct LinkedProgram {
    GLuint id = 0;
    std::vector<ActiveUniform> uniforms;

    const ActiveUniform* find(std::string_view name) const;
    GLint location(std::string_view name) const;
};

struct BuildResult {
    std::optional<LinkedProgram> program;
    std::string stage;   // "vertex", "fragment" or "link" when it failed
    std::string gl_log;  // the driver's info log when it failed
};

// Only "#version 300 es" sources are taken, so what runs here runs on a phone.
// Attribute locations: 0 a_Position, 1 a_Normal, 2 a_UV.
BuildResult build_program(const std::string& vertex, const std::string& fragment);

}  // namespace render
