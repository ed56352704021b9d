/*
 * Checks that the effect components are registered under the type and field names that authored
 * content uses, and that their fields start with the expected values. The table gives, per type,
 * the fields in declaration order and the subset marked required; the parameterised test looks the
 * type up in a fresh registry and compares both lists whole. The defaults test creates components
 * on their own, with no scene or runtime, so no hook has changed their fields.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effects/glitch_overlay.hpp"
#include "effects/image_material_swaps.hpp"
#include "effects/material_effects_fixture.hpp"
#include "effects/material_sequencers.hpp"

namespace {

// Authored content names types and fields letter for letter; `check` warns
// about the references marked required when content leaves them unset: those
// whose every use fails (an unset texture or raw image material fails nothing).
struct TypeCase {
    const char* type;
    std::vector<std::string> fields;
    std::vector<std::string> required;
};

// clang-format off
const TypeCase kTypes[] = {
    {.type = "ChangeMe", .fields = {"MyMat", "x", "time_to_wait", "txt"}, .required = {"txt"}},
    {.type = "ChangeMe2", .fields = {"MyMat", "x", "time_to_wait", "txt"}, .required = {"txt"}},
    {.type = "ChangeTextre", .fields = {"T1", "T2", "T3", "rend", "x", "matcolor"}, .required = {}},
    {.type = "ColorFadePlus", .fields = {"rend", "Mat1", "Mat2", "matcolor"}, .required = {"Mat1", "Mat2"}},
    {.type = "Mate", .fields = {"mat1", "mat2", "mat3", "m1", "m2", "m3", "One", "Two", "Three"}, .required = {"mat1", "mat2", "mat3"}},
    {.type = "GlitchEffect", .fields = {"Img1", "Img2", "time_", "GlichPanel", "x", "Z_fill"}, .required = {"Img1", "Img2"}},
    {.type = "GlitchFix", .fields = {"From_m", "To_m", "First_Time", "Raw"}, .required = {}},
    {.type = "ChangeColorVE", .fields = {"From_m", "To_m", "Ramka", "Txt", "Wait_1_5_sek_to_change_color"}, .required = {"Ramka", "Txt"}},
};
// clang-format on

class EffectsRegistered : public ::testing::TestWithParam<TypeCase> {};

TEST_P(EffectsRegistered, UnderItsAuthoredNamesInDeclarationOrderWithoutOperations) {
    const TypeCase& c = GetParam();
    // Kept for the whole test because t points into its registry.
    const testing_support::ComponentTypes<effects::register_components> types;
    const host::TypeInfo* t = types.types.find(c.type);
    ASSERT_NE(t, nullptr);
    std::vector<std::string> fields, required;
    for (const auto& field : t->fields) {
        fields.push_back(field.name);
        EXPECT_TRUE(field.is_public) << field.name;
        // Collected in the same walk, so this list keeps declaration order too, and a missing,
        // extra or reordered name fails the comparison.
        if (field.required) required.push_back(field.name);
    }
    EXPECT_EQ(fields, c.fields);
    EXPECT_EQ(required, c.required);
    EXPECT_TRUE(t->operations.empty());
}

// The type name doubles as the test name, which must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Types, EffectsRegistered, ::testing::ValuesIn(kTypes),
                         [](const auto& test) { return std::string(test.param.type); });

TEST(EffectsDefaults, AreTheAuthoredStartingValues) {
    const effects::ChangeMe slides;
    EXPECT_EQ(slides.x, 0);
    // Exact comparison works for these floats, since 4 and 0 have exact binary forms.
    EXPECT_EQ(slides.time_to_wait, 4.0f);
    EXPECT_TRUE(slides.MyMat.empty());
    const effects::ChangeTextre flipper;
    EXPECT_EQ(flipper.x, 0);
    EXPECT_EQ(flipper.matcolor, 0.0f);
    const effects::Mate mate;
    EXPECT_FALSE(mate.One || mate.Two || mate.Three);
    EXPECT_EQ(mate.m1 + mate.m2 + mate.m3, 0.0f);
    const effects::GlitchEffect overlay;
    EXPECT_EQ(overlay.time_, 4.0f);
    EXPECT_EQ(overlay.Z_fill, 0.0f);
    EXPECT_EQ(overlay.x, 0);
    const effects::GlitchFix fix;
    EXPECT_TRUE(fix.First_Time);
    const effects::ChangeColorVE ve;
    EXPECT_FALSE(ve.Wait_1_5_sek_to_change_color);
}

}  // namespace
