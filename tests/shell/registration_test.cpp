/*
 * Checks the type registry against hand-written expectations, then drives two registered
 * operations by name. The parameterised test looks up each type and compares its field and
 * operation names as ordered lists, so a rename, a reorder, an addition or a removal fails it. The
 * second test builds a small scene and calls operations by string, the way authored content refers
 * to them.
 */
#include <gtest/gtest.h>

#include "shell/app_fixture.hpp"
#include "shell/menu_controller.hpp"

namespace {

// Authored content names types, fields and operations letter for letter.
struct TypeCase {
    const char* type;
    std::vector<std::string> fields;
    std::vector<std::string> operations;
};

class Registered : public ::testing::TestWithParam<TypeCase> {};

TEST_P(Registered, UnderItsAuthoredNamesInDeclarationOrder) {
    const TypeCase& c = GetParam();
    testing_support::AppFixture f;
    const host::TypeInfo* t = f.registry().find(c.type);
    // Stops this case on an unknown type, since the loops below dereference the pointer.
    ASSERT_NE(t, nullptr);
    std::vector<std::string> fields, operations;
    for (const auto& field : t->fields)
        fields.push_back(field.name);
    for (const auto& op : t->operations)
        operations.push_back(op.name);
    // Vector equality covers length and order as well as spelling; SpaceHelp, with two empty
    // lists, must register nothing.
    EXPECT_EQ(fields, c.fields);
    EXPECT_EQ(operations, c.operations);
}

// Spellings such as Skiip and PaneRules_F must match the registration exactly. The type name
// doubles as the case name, so each type may appear only once.
INSTANTIATE_TEST_SUITE_P(
    Types, Registered,
    ::testing::Values(
        TypeCase{"MainUIManager",
                 {"PanelsMenu", "PanelSettings", "PanelRules", "PanelAbout", "SoundOnIMG",
                  "SoundOffIMG", "x", "ARCam", "zzz", "termsUrl", "supportEmail", "LostF_"},
                 {"PlusP", "Skiip", "OpenTutorial", "Settrings_A", "Settrings_F", "PanelAbout_A",
                  "PanelAbout_F", "PanelRules_A", "PaneRules_F", "SoundOn", "SoundOff", "OpenTerms",
                  "SendSupport", "RateUs", "AllObjsFalse"}},
        TypeCase{"UIManager", {"MyPanelInfo"}, {"InfoPanelActive", "InfoPanelDeactivate"}},
        TypeCase{"ImageCicle2", {"Logo", "circleTime", "step", "sceneNumber"}, {}},
        TypeCase{"SceneLoader", {"sceneNumber"}, {}},
        TypeCase{"ImageSicle", {"Logo", "logo_panel", "ServerLogo", "PanelLogo"}, {}},
        TypeCase{"SpaceHelp", {}, {}},
        TypeCase{"LostFound",
                 {"myObject", "myButtonInfo", "AR_Camera_Effects_And_Others", "PanelInfo_SCAN",
                  "need_ACEAO", "OneTime", "TryToScan", "doeh"},
                 {"Found", "Lost"}}),
    [](const auto& test) { return std::string(test.param.type); });

TEST(UIManager, ButtonsShowAndHideTheInfoPanel) {
    testing_support::AppFixture f;
    shell::UIManager* info = nullptr;
    f.load([&](host::Scene& s) {
        auto& canvas = s.create_root("Canvas");
        info = &canvas.add_component<shell::UIManager>();
        // The panel starts inactive, so the first check can pass only if the operation showed it.
        info->MyPanelInfo = &canvas.create_child("Info", false);
    });
    ASSERT_TRUE(host::call_operation(*info, "InfoPanelActive"));
    EXPECT_TRUE(f.active("Canvas/Info"));
    ASSERT_TRUE(host::call_operation(*info, "InfoPanelDeactivate"));
    EXPECT_FALSE(f.active("Canvas/Info"));
}

}  // namespace
