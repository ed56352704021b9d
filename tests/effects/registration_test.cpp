/*
 * Checks how the component types are described in the registry against a hand-written table, and
 * which values a newly constructed component holds. Each table row becomes one parameterised test,
 * which builds a registry, looks the type up by name and flattens its fields and operations into
 * string lists, so a renamed, reordered, missing or extra entry fails the comparison. The defaults
 * tests read members directly where they can and reach the rest by name through the fixture.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effects/dissolve_drivers.hpp"
#include "effects/dissolver.hpp"
#include "effects/effects_fixture.hpp"
#include "support/component_types.hpp"
#include "targets/camera_glitch_switch.hpp"

namespace {

// Authored names letter for letter, in declaration order; "-" marks the
// component's own state (read-only for content).
struct TypeCase {
    const char* type;
    std::vector<std::string> fields;
    std::vector<std::string> operations;
};

// clang-format off
const TypeCase kTypes[] = {
    {"Dissolver", {"-meshRenderers", "-skinnedMeshRenderers", "-materials", "Duration", "meshesDetection", "meshRenderType", "-m_Materialized", "-m_Dissolved", "-m_DissolveAmount", "-m_Finished", "-routineQueue"}, {"MaterializeDissolve", "QueueMaterializeDissolve"}},
    {"DemoHelper", {"-dissolver", "m_text", "autom", "TwoSecond", "stop"}, {}},
    {"MeshHack", {"SkindMeshRenderer"}, {}},
    {"EffectGlitchAR", {"AR_Cam"}, {}},
    {"OnOffCamGlitch", {"Cam", "x"}, {"SwitchCamGlitch"}},
};
// clang-format on

class EffectTypes : public ::testing::TestWithParam<TypeCase> {};

TEST_P(EffectTypes, UnderItsAuthoredNamesInDeclarationOrder) {
    const TypeCase& c = GetParam();
    host::TypeRegistry types = testing_support::all_component_types();
    const host::TypeInfo* t = types.find(c.type);
    ASSERT_NE(t, nullptr);
    std::vector<std::string> fields, operations;
    // The prefix follows the registry's is_public flag, not C++ access: routineQueue is listed as
    // "-routineQueue" although the defaults test below reads it directly.
    for (const auto& f : t->fields)
        fields.push_back((f.is_public ? "" : "-") + f.name);
    for (const auto& op : t->operations)
        operations.push_back(op.name);
    EXPECT_EQ(fields, c.fields);
    EXPECT_EQ(operations, c.operations);
}

// The type string becomes the test's name suffix, so it has to be unique in the table and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Fx1, EffectTypes, ::testing::ValuesIn(kTypes),
                         [](const auto& test) { return std::string(test.param.type); });

TEST(Fx1Defaults, AreTheConstructedValues) {
    const effects::Dissolver d;
    EXPECT_FLOAT_EQ(d.Duration, 2.7f);
    EXPECT_EQ(d.meshesDetection, effects::MeshesDetection::GetComponents);
    EXPECT_EQ(d.meshRenderType, effects::MeshRenderType::MeshRenderer);
    EXPECT_TRUE(d.routineQueue.empty());
    const effects::DemoHelper h;
    EXPECT_TRUE(h.autom);
    EXPECT_TRUE(h.TwoSecond);
    EXPECT_FALSE(h.stop);
    // was_set() is stricter than a truth test, since a reference whose target was destroyed also
    // tests false but still counts as set.
    EXPECT_FALSE(h.m_text.was_set());
    EXPECT_FALSE(effects::MeshHack{}.SkindMeshRenderer);
    EXPECT_FALSE(targets::EffectGlitchAR{}.AR_Cam.was_set());
    const targets::OnOffCamGlitch g;
    EXPECT_EQ(g.x, 1);
    EXPECT_FALSE(g.Cam.was_set());
}

TEST(Fx1Defaults, PrivateStateStartsMaterialisedAndIdle) {
    testing_support::EffectsFixture f;
    effects::Dissolver d;
    EXPECT_TRUE(f.field<bool>(d, "m_Materialized"));
    EXPECT_FALSE(f.field<bool>(d, "m_Dissolved"));
    EXPECT_TRUE(f.field<bool>(d, "m_Finished"));
    EXPECT_EQ(f.field<float>(d, "m_DissolveAmount"), 0.0f);
}

}  // namespace
