/*
 * Builds the shader of every material the content table can supply and turns what goes wrong into
 * diagnostics. Sources come from read_shader_sources and programs from build_program, the same two
 * functions the shader library uses for a run. Results are kept by shader name for the length of
 * the call, and each material's property names are then looked up in its program. The GL context
 * is made first and has to last until the programs are deleted at the end.
 */
#include "render/shader_check.hpp"

#include <map>
#include <optional>

#include "render/gl_context.hpp"
#include "render/shader_library.hpp"

namespace render {

namespace {

// Outcome for one shader name. A failed shader is stored too, with ok false, so later materials
// using it neither build it again nor repeat its error.
struct CheckedShader {
    bool ok = false;
    std::optional<LinkedProgram> program;
};

// Only the names are compared, not the types: a float property whose name belongs to a sampler
// passes without a warning. The lookup covers active uniforms, so one that is declared but that
// the GL compiler dropped as unused counts as missing.
template <class Map>
void check_properties(const Map& properties, const char* group, const std::string& shader,
                      const LinkedProgram& program, const std::string& file,
                      scenefile::Diagnostics& diags) {
    for (const auto& [name, value] : properties) {
        if (program.find(name) != nullptr) continue;
        scenefile::Diagnostic d;
        d.file = file;
        d.pointer = std::string("/") + group + "/" + name;
        d.message = "shader \"" + shader + "\" has no property \"" + name + "\" (it is not drawn)";
        d.severity = scenefile::Severity::Warning;
        diags.add(std::move(d));
    }
}

}  // namespace

void check_shaders(const scenefile::Content& content, scenefile::Diagnostics& diags) {
    // Content without a shaders folder (made before shaders were content)
    // is not checked here; a run draws its materials magenta and logs why.
    std::error_code ec;
    // With `ec` passed, a folder that cannot be examined counts as absent instead of throwing.
    if (content.assets.materials.empty() ||
        !std::filesystem::is_directory(content.root.path() / "shaders", ec))
        return;
    // An optional lets the context be made inside the try block and still live to the end of the
    // function, where glDeleteProgram needs it.
    std::optional<GlContext> context;
    try {
        context.emplace();
    } catch (const std::exception& e) {
        scenefile::Diagnostic d;
        d.file = "shaders";
        d.message = std::string("shaders not checked: ") + e.what();
        d.severity = scenefile::Severity::Warning;
        diags.add(std::move(d));
        return;
    }
    std::map<std::string, CheckedShader> shaders;
    for (const std::string& name : content.assets.materials) {
        const host::MaterialPtr material = content.assets.table.material(name);
        if (!material) continue;
        const std::string file = content.build.materials_dir + "/" + name + ".json";
        const std::string& shader = material->shader();
        auto it = shaders.find(shader);
        // The first material to name a shader pays for its build and is the one named in the
        // error; ten materials sharing a shader cause one build.
        if (it == shaders.end()) {
            CheckedShader checked;
            const ShaderSources sources = read_shader_sources(content.root.path(), shader);
            if (!sources.problem.empty()) {
                diags.add(file, "/shader", "shader \"" + shader + "\": " + sources.problem);
            } else {
                BuildResult built = build_program(sources.vertex, sources.fragment);
                if (built.program) {
                    checked.ok = true;
                    checked.program = std::move(built.program);
                } else {
                    // A link failure involves both files but is filed under the fragment shader,
                    // so its message names the vertex file as well.
                    const std::string where =
                        built.stage == "vertex" ? sources.vertex_file : sources.fragment_file;
                    const std::string what = built.stage == "link"
                                                 ? "link with " + sources.vertex_file + " failed: "
                                                 : built.stage + " shader failed to compile: ";
                    diags.add(where, "", what + built.gl_log + " (used by " + file + ")");
                }
            }
            it = shaders.emplace(shader, std::move(checked)).first;
        }
        // Without a program there are no uniforms to compare with, and warnings about properties
        // would only bury the real error.
        if (!it->second.ok) continue;
        const LinkedProgram& program = *it->second.program;
        check_properties(material->floats(), "floats", shader, program, file, diags);
        check_properties(material->colors(), "colors", shader, program, file, diags);
        check_properties(material->textures(), "textures", shader, program, file, diags);
    }
    for (auto& [name, checked] : shaders)
        if (checked.program) glDeleteProgram(checked.program->id);
}

}  // namespace render
