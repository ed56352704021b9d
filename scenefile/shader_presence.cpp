/*
 * Warns about materials whose shader is not in the built-in list, and does so only when the
 * content root has no shaders folder.
 */
#include "scenefile/shader_presence.hpp"

#include <algorithm>
#include <system_error>

namespace scenefile {

void check_shaders_provided(const Content& content, const std::vector<std::string>& builtin,
                            Diagnostics& diags) {
    std::error_code ec;
    // With the error_code overload a failed query does not throw; it yields false, so the
    // materials are then checked.
    if (std::filesystem::is_directory(content.root.path() / "shaders", ec)) return;
    for (const std::string& name : content.assets.materials) {
        const host::MaterialPtr material = content.assets.table.material(name);
        // A listed name without a material in the table has no shader to look at.
        if (!material) continue;
        const std::string& shader = material->shader();
        if (std::find(builtin.begin(), builtin.end(), shader) != builtin.end()) continue;
        Diagnostic d;
        d.file = content.build.materials_dir + "/" + name + ".json";
        d.pointer = "/shader";
        d.message = "expected shaders/" + shader + ".vert and .frag, or a shader the renderer " +
                    "has built in, found neither: the material is drawn magenta";
        d.severity = Severity::Warning;
        diags.add(std::move(d));
    }
}

}  // namespace scenefile
