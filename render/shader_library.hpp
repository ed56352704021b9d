#pragma once
// Material shaders are content: `<content>/shaders/<name>.vert` and
// `<name>.frag` for a material whose shader is "<name>" ("unlit/color" reads
// shaders/unlit/color.vert and .frag). Each is built once, on first use, and
// kept for the run. A name the content has no file of falls back to the
// built-in shader of that name, where there is one (builtin_material_shaders.hpp).
// A shader that cannot be read, compiled or linked is reported once and
// drawn with the magenta fallback from then on.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "render/shader_program.hpp"

namespace render {

struct ShaderSources {
    std::string vertex_file, fragment_file;  // relative to the content folder
    std::string vertex, fragment;
    std::string problem;  // empty when both were read
};

// A shader name is one or more segments of letters, digits, '_' and '-'
// joined by '/': it can never name a file outside the shaders folder.
bool valid_shader_name(std::string_view name);
ShaderSources read_shader_sources(const std::filesystem::path& content_folder,
                                  std::string_view name);

// One line for a failed build: "shaders/x.frag: fragment shader failed: <GL log>".
std::string describe_failure(const ShaderSources& sources, const BuildResult& built);

class ShaderLibrary {
public:
    using Reporter = std::function<void(const std::string&)>;
    ShaderLibrary(std::filesystem::path content_folder, Reporter report);
    ~ShaderLibrary();
    ShaderLibrary(const ShaderLibrary&) = delete;
    ShaderLibrary& operator=(const ShaderLibrary&) = delete;

    struct Entry {
        const LinkedProgram* program;
        bool fallback;
    };
    Entry get(const std::string& name);
    // A program built from sources in code (the renderer's own passes).
    const LinkedProgram& internal(const std::string& key, const char* vertex, const char* fragment);
    const LinkedProgram& fallback();

    std::size_t programs_built() const { return built_; }

private:
    std::filesystem::path folder_;
    Reporter report_;
    std::map<std::string, std::unique_ptr<LinkedProgram>, std::less<>> programs_;  // null: failed
    std::map<std::string, LinkedProgram, std::less<>> internal_;
    std::size_t built_ = 0;
};

}  // namespace render
