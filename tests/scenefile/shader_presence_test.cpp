// A material's shader comes from the content's shaders folder or from the
// renderer's built-ins; without either it is drawn magenta.
#include <gtest/gtest.h>

#include "scenefile/content.hpp"
#include "scenefile/shader_presence.hpp"
#include "scenefile/temp_content.hpp"
#include "support/case_name.hpp"

namespace {

struct ShaderCase {
    const char* name;
    bool shaders_folder;
    std::vector<std::string> builtin;
    std::size_t warnings;
};

class ShadersProvided : public ::testing::TestWithParam<ShaderCase> {};

TEST_P(ShadersProvided, WarnOfAShaderNobodyProvides) {
    const ShaderCase& c = GetParam();
    probe::TempContent t;
    t.write("build.json", R"({"packageId": "p", "scenes": ["a.json"]})");
    t.write("a.json", R"({"objects": []})");
    t.write("materials/M.json", R"({"shader": "unlit/color"})");
    if (c.shaders_folder) t.write("shaders/other.vert", "");
    scenefile::Diagnostics diags;
    const auto content = scenefile::read_content(t.dir(), diags);
    ASSERT_TRUE(content && diags.empty()) << diags.to_string();
    scenefile::check_shaders_provided(*content, c.builtin, diags);
    ASSERT_EQ(diags.size(), c.warnings) << diags.to_string();
    if (c.warnings == 0) return;
    const scenefile::Diagnostic& d = diags.items().front();
    EXPECT_EQ(d.severity, scenefile::Severity::Warning);
    EXPECT_EQ(d.format(),
              "materials/M.json: /shader: expected shaders/unlit/color.vert and .frag, or a "
              "shader the renderer has built in, found neither: the material is drawn magenta");
}

// With a shaders folder the renderer's check reads every shader and reports
// a missing file itself, as an error.
// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, ShadersProvided, ::testing::Values(
    ShaderCase{.name = "NeitherFolderNorBuiltIn", .shaders_folder = false, .builtin = {}, .warnings = 1},
    ShaderCase{.name = "BuiltIn", .shaders_folder = false, .builtin = {"unlit/color"}, .warnings = 0},
    ShaderCase{.name = "LeftToTheRenderersCheck", .shaders_folder = true, .builtin = {}, .warnings = 0}),
    testing_support::CaseName{});
// clang-format on

}  // namespace
