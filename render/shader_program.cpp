/*
 * Compiles a vertex and a fragment source, links them and lists the program's active uniforms.
 * build_program runs the stages in order and stops at the first failure, naming the stage and
 * giving a log that is never empty. Sampler uniforms get their texture units here, once, so later
 * code only has to bind textures to the recorded units. GL objects made on a failed path are
 * deleted before returning.
 */
#include "render/shader_program.hpp"

namespace render {

namespace {

// GL counts the terminating null in the length, so it ends up inside the string and is trimmed
// with any trailing newlines.
std::string shader_log(GLuint shader) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    if (length > 0) glGetShaderInfoLog(shader, length, nullptr, log.data());
    while (!log.empty() && (log.back() == '\0' || log.back() == '\n'))
        log.pop_back();
    return log;
}

std::string program_log(GLuint program) {
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    if (length > 0) glGetProgramInfoLog(program, length, nullptr, log.data());
    while (!log.empty() && (log.back() == '\0' || log.back() == '\n'))
        log.pop_back();
    return log;
}

// Whitespace may precede the directive, but a comment may not. The 15 is the length of "#version
// 300 es".
bool is_es3_source(const std::string& source) {
    const auto start = source.find_first_not_of(" \t\r\n");
    return start != std::string::npos && source.compare(start, 15, "#version 300 es") == 0;
}

// Returns 0 with `log` filled on failure; GL does not use 0 as the name of a shader. On success
// the caller owns the shader.
GLuint compile(GLenum kind, const std::string& source, std::string& log) {
    if (!is_es3_source(source)) {
        log = "expected the source to begin with \"#version 300 es\"";
        return 0;
    }
    const GLuint shader = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return shader;
    log = shader_log(shader);
    if (log.empty()) log = "the compiler gave no log";
    glDeleteShader(shader);
    return 0;
}

bool is_sampler(GLenum type) {
    return type == GL_SAMPLER_2D;
}

std::vector<ActiveUniform> active_uniforms(GLuint program) {
    GLint count = 0, max_length = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    glGetProgramiv(program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &max_length);
    std::vector<ActiveUniform> out;
    std::string name(static_cast<std::size_t>(max_length > 0 ? max_length : 1), '\0');
    int next_unit = 0;
    // glUniform1i writes to the program in use, so this one has to be current while the units are
    // set.
    glUseProgram(program);
    for (GLint i = 0; i < count; ++i) {
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program, static_cast<GLuint>(i), max_length, &length, &size, &type,
                           name.data());
        ActiveUniform u;
        u.name.assign(name.data(), static_cast<std::size_t>(length));
        u.type = type;
        u.location = glGetUniformLocation(program, u.name.c_str());
        if (is_sampler(type)) {
            // Units are handed out in the order GL lists the samplers: with a float between two
            // samplers, the samplers still get 0 and 1.
            u.texture_unit = next_unit++;
            glUniform1i(u.location, u.texture_unit);
        }
        out.push_back(std::move(u));
    }
    // Leaves no program in use, whatever was current before, so building one in the middle of a
    // draw means calling glUseProgram again.
    glUseProgram(0);
    return out;
}

}  // namespace

const ActiveUniform* LinkedProgram::find(std::string_view name) const {
    for (const ActiveUniform& u : uniforms)
        if (u.name == name) return &u;
    return nullptr;
}

// GL silently ignores glUniform calls on location -1, so a missing name needs no check before it
// is set.
GLint LinkedProgram::location(std::string_view name) const {
    const ActiveUniform* u = find(name);
    return u ? u->location : -1;
}

BuildResult build_program(const std::string& vertex, const std::string& fragment) {
    BuildResult result;
    const GLuint vs = compile(GL_VERTEX_SHADER, vertex, result.gl_log);
    if (vs == 0) {
        result.stage = "vertex";
        return result;
    }
    const GLuint fs = compile(GL_FRAGMENT_SHADER, fragment, result.gl_log);
    if (fs == 0) {
        glDeleteShader(vs);
        result.stage = "fragment";
        return result;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    // Attribute locations take effect at link time, so these calls must come before glLinkProgram.
    // A layout(location) in the source takes precedence over them.
    glBindAttribLocation(program, 0, "a_Position");
    glBindAttribLocation(program, 1, "a_Normal");
    glBindAttribLocation(program, 2, "a_UV");
    glLinkProgram(program);
    // The linked program keeps its own executable. Deleting a shader that is still attached would
    // only mark it, so detaching first frees it now.
    glDetachShader(program, vs);
    glDetachShader(program, fs);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        result.stage = "link";
        // The log has to be read before the program is deleted.
        result.gl_log = program_log(program);
        if (result.gl_log.empty()) result.gl_log = "the linker gave no log";
        glDeleteProgram(program);
        return result;
    }
    result.program = LinkedProgram{program, active_uniforms(program)};
    return result;
}

}  // namespace render
