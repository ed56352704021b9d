// `arprint check` on broken shaders: each file named with the GL log, and
// material properties the shader lacks warned of.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "app/cli/commands.hpp"
#include "app/run/all_components.hpp"
#include "tests/render/broken_shaders.hpp"
#include "tests/scenefile/temp_content.hpp"

namespace {

using render_testing::write_shaders;

// Runs the check in this process on a copy of the format content, to which good and broken shaders
// and four materials are added. The exact totals expected at the end rely on the copied content
// having no errors or warnings of its own.
TEST(ShaderCheck, ReportsFilesWithTheGlLogAndWarnsOfUnusedProperties) {
    probe::TempContent c;
    const auto format = std::filesystem::path(ARPRINT_SOURCE_DIR) / "tests/sessions/format/content";
    // Without overwrite_existing the copy would throw on a file that is already in the folder.
    std::filesystem::copy(format, c.dir(),
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
    write_shaders(c);
    // The spacing of this text matters: the warning is expected at 1:67, the column where the key
    // "_Glow" starts.
    c.write("materials/Blue.json",
            R"({"shader": "good", "colors": {"_Color": [0, 0, 1, 1]}, "floats": {"_Glow": 2}})");
    // This material, Unlinked and Missing each bring one error, and Blue brings the warning, which
    // makes "3 errors, 1 warning".
    c.write("materials/Broken.json", R"({"shader": "syntax"})");
    c.write("materials/Unlinked.json", R"({"shader": "nolink"})");
    c.write("materials/Missing.json", R"({"shader": "absent"})");
    host::TypeRegistry registry;
    app::register_all_components(registry);
    std::ostringstream out, err;
    EXPECT_EQ(app::run_check(c.dir(), registry, false, out, err), app::kExitFailed);
    const std::string report = err.str();
    for (const char* part : {
             "materials/Blue.json:1:67: warning: /floats/_Glow: shader \"good\" has no property "
             "\"_Glow\"",
             "shaders/syntax.frag: error: /: fragment shader failed to compile: 0:2",
             "(used by materials/Broken.json)",
             "shaders/nolink.frag: error: /: link with shaders/nolink.vert failed: ",
             "materials/Missing.json:1:2: error: /shader: shader \"absent\": shaders/absent.vert: "
             "expected a readable vertex shader, found none",
             "failed: 3 errors, 1 warning",
         })
        EXPECT_NE(report.find(part), std::string::npos) << part << "\n---\n" << report;
}

}  // namespace
