#include "render/shader_library.hpp"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "render/builtin_material_shaders.hpp"
#include "scenefile/content_root.hpp"

namespace render {

namespace {

// Needs only the position attribute and the matrix, so the fallback asks nothing of the broken
// shader's other inputs.
constexpr const char* kFallbackVertex = R"(#version 300 es
uniform mat4 u_ObjectToClip;
layout(location = 0) in vec3 a_Position;
void main() { gl_Position = u_ObjectToClip * vec4(a_Position, 1.0); }
)";

// Magenta: a material whose shader is broken is visible, never black.
constexpr const char* kFallbackFragment = R"(#version 300 es
precision mediump float;
out vec4 o_Color;
void main() { o_Color = vec4(1.0, 0.0, 1.0, 1.0); }
)";

bool read_file(const std::filesystem::path& p, std::string& out) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

// Whether the content has a file at this place, or one it may not use: either
// way the content's shader stands, and a built-in never hides the problem.
bool authored(const scenefile::ContentRoot::Resolved& file) {
    std::error_code ec;
    return !file.refusal.empty() || (file.path && std::filesystem::exists(*file.path, ec));
}

}  // namespace

// segment_start is true at the beginning and after each '/', which is how empty segments are
// caught: "/a" and "a//b" fail at a slash, "a/" fails at the final return, and "unlit/color"
// passes. Dots are not in the accepted set, so ".." cannot appear. The ranges are spelled out so
// that the result does not depend on the locale.
bool valid_shader_name(std::string_view name) {
    if (name.empty() || name.size() > 200) return false;
    bool segment_start = true;
    for (char c : name) {
        if (c == '/') {
            if (segment_start) return false;
            segment_start = true;
            continue;
        }
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!ok) return false;
        segment_start = false;
    }
    return !segment_start;
}

ShaderSources read_shader_sources(const std::filesystem::path& content_folder,
                                  std::string_view name) {
    ShaderSources s;
    const std::string base = "shaders/" + std::string(name);
    // Filled in before the name is checked, so a caller can still name the files when `problem` is
    // set.
    s.vertex_file = base + ".vert";
    s.fragment_file = base + ".frag";
    if (!valid_shader_name(name)) {
        s.problem =
            "expected a shader name of letters, digits, '_' and '-' in '/'-separated "
            "segments, found \"" +
            std::string(name) + "\"";
        return s;
    }
    // Through the content root, so a symlink cannot lead outside the folder.
    const scenefile::ContentRoot root(content_folder);
    const auto vertex = root.resolve(s.vertex_file);
    const auto fragment = root.resolve(s.fragment_file);
    // One authored file is enough to rule out the built-in. With only x.vert present, the result
    // is a problem about the missing x.frag, not a mix of authored and built-in halves.
    if (!authored(vertex) && !authored(fragment))
        if (auto builtin = builtin_material_shader(name)) return *builtin;
    // The fragment file is read only after the vertex file succeeded, so `problem` holds the first
    // fault alone.
    if (!vertex.path || !read_file(*vertex.path, s.vertex)) {
        s.problem = s.vertex_file + ": expected a readable vertex shader, found " +
                    (vertex.refusal.empty() ? "none" : vertex.refusal);
    } else if (!fragment.path || !read_file(*fragment.path, s.fragment)) {
        s.problem = s.fragment_file + ": expected a readable fragment shader, found " +
                    (fragment.refusal.empty() ? "none" : fragment.refusal);
    }
    return s;
}

// Expects a build that failed: `stage` is then "vertex", "fragment" or "link". A link failure
// belongs to neither file alone, so both are named.
std::string describe_failure(const ShaderSources& sources, const BuildResult& built) {
    const std::string& file = built.stage == "vertex" ? sources.vertex_file : sources.fragment_file;
    if (built.stage == "link")
        return sources.vertex_file + " + " + sources.fragment_file +
               ": link failed: " + built.gl_log;
    return file + ": " + built.stage + " shader failed to compile: " + built.gl_log;
}

ShaderLibrary::ShaderLibrary(std::filesystem::path content_folder, Reporter report)
    : folder_(std::move(content_folder)), report_(std::move(report)) {}

ShaderLibrary::~ShaderLibrary() {
    // A null entry marks a shader that failed and has no program of its own to delete.
    for (auto& [name, p] : programs_)
        if (p) glDeleteProgram(p->id);
    for (auto& [key, p] : internal_)
        glDeleteProgram(p.id);
}

// A failed name is stored as null, which is why it is reported and tried only once. The returned
// pointer stays good for the library's lifetime, since entries are not removed before the
// destructor.
ShaderLibrary::Entry ShaderLibrary::get(const std::string& name) {
    auto it = programs_.find(name);
    if (it == programs_.end()) {
        const ShaderSources sources = read_shader_sources(folder_, name);
        std::unique_ptr<LinkedProgram> program;
        if (!sources.problem.empty()) {
            report_("render: shader \"" + name + "\": " + sources.problem + "; drawn magenta");
        } else {
            BuildResult built = build_program(sources.vertex, sources.fragment);
            if (built.program) {
                ++built_;
                program = std::make_unique<LinkedProgram>(std::move(*built.program));
            } else {
                report_("render: shader \"" + name + "\": " + describe_failure(sources, built) +
                        "; drawn magenta");
            }
        }
        it = programs_.emplace(name, std::move(program)).first;
    }
    if (it->second) return {it->second.get(), false};
    return {&fallback(), true};
}

// The key alone decides: a second call with the same key returns the first program and ignores the
// sources given. References stay valid as the map grows, because std::map does not move its
// elements.
const LinkedProgram& ShaderLibrary::internal(const std::string& key, const char* vertex,
                                             const char* fragment) {
    auto it = internal_.find(key);
    if (it != internal_.end()) return it->second;
    BuildResult built = build_program(vertex, fragment);
    // The renderer's own sources are fixed: failing here is a driver fault.
    if (!built.program)
        throw std::runtime_error("render: built-in program " + key + " failed (" + built.stage +
                                 "): " + built.gl_log);
    // Counts successful builds only, with the fallback among them once it has been needed.
    ++built_;
    return internal_.emplace(key, std::move(*built.program)).first->second;
}

const LinkedProgram& ShaderLibrary::fallback() {
    return internal("fallback", kFallbackVertex, kFallbackFragment);
}

}  // namespace render
