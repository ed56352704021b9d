/*
 * Serves built-in shaders as vertex and fragment pairs from one file table; a name counts only
 * when both halves are present.
 */
#include "render/builtin_material_shaders.hpp"

#include <string>

namespace render {

std::vector<std::string> builtin_material_shader_names() {
    std::vector<std::string> names;
    for (const auto& [file, source] : builtin_material_shader_files()) {
        const std::string_view path = file;
        const std::size_t dot = path.rfind('.');
        const std::string name(path.substr(0, dot));
        // The map is sorted, so "dissolve.frag" and "dissolve.vert" give the same name in turn,
        // and comparing with the last name drops the second.
        if (builtin_material_shader(name) && (names.empty() || names.back() != name))
            names.push_back(name);
    }
    return names;
}

std::optional<ShaderSources> builtin_material_shader(std::string_view name) {
    const auto& files = builtin_material_shader_files();
    const std::string base(name);
    const auto vertex = files.find(base + ".vert");
    const auto fragment = files.find(base + ".frag");
    // Half a pair is treated like an unknown name.
    if (vertex == files.end() || fragment == files.end()) return std::nullopt;
    ShaderSources s;
    s.vertex_file = "built-in shaders/" + base + ".vert";
    s.fragment_file = "built-in shaders/" + base + ".frag";
    s.vertex = std::string(vertex->second);
    s.fragment = std::string(fragment->second);
    return s;
}

}  // namespace render
