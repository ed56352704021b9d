// The rules a type declares on its fields and its own object, checked once
// the scene is built: short lists, numbers at 0 or less, referenced objects
// and the own object without the component looked up there. Each is one
// warning at the authored value (or the component, for a default).
#include <gtest/gtest.h>

#include "scenefile/probe.hpp"
#include "support/case_name.hpp"

namespace {

// Declares one field for each way a rule can be broken, so that a scene can break one rule and
// keep the rest. The number fields start at 1, above the limit of positive(), so a case that
// leaves them out gets no warning from them.
class Rig final : public host::Component {
public:
    std::vector<host::ObjectRef> panels;
    float period = 1.0f;
    std::int32_t steps = 1;
    host::ObjectRef glitch;
    std::vector<host::ObjectRef> labels;
    static void describe(host::Fields<Rig>& f) {
        // This rule belongs to the type and not to a field, so its warning has no field to point
        // to and names the component instead, as in /objects/0/components/0.
        f.needs_on_object<host::Camera>();
        // Each rule applies to the field named just before it, so the order of this chain matters:
        // min_length(3) binds to panels, the first positive() to period. carrying() works on a
        // single reference and on a list, where the warning points to the entry, such as labels/1.
        f.field("panels", &Rig::panels)
            .min_length(3)
            .field("period", &Rig::period)
            .positive()
            .field("steps", &Rig::steps)
            .positive()
            .field("glitch", &Rig::glitch)
            .carrying<host::CameraGlitch>()
            .field("labels", &Rig::labels)
            .carrying<host::Text>();
    }
};

// One set of Rig fields with the outcome it must give. When pointer is empty the test returns
// early and message is not read.
struct RuleCase {
    const char* name;
    const char* fields;   // of the Rig on R
    // Also decides where the Rig sits in the components list: the Camera is written first, so the
    // Rig is components/1 with it and components/0 without it. The expected pointers depend on
    // this.
    bool camera;          // R carries a Camera
    const char* pointer;  // of the one diagnostic, or "" when there is none
    const char* message;
};

// R (the rig), G (a camera glitch), L (a label), P (a plain object).
std::string scene(const RuleCase& c) {
    // The comma is part of the Camera text, so the list stays valid JSON when the Camera is left
    // out.
    const std::string camera = c.camera ? R"({"type": "Camera"}, )" : "";
    // R has to stay the first object, since the expected pointers all begin with /objects/0. The
    // fields text is pasted in as it is and must be a complete JSON object, braces included.
    return R"({"objects": [{"name": "R", "components": [)" + camera +
           R"({"type": "Rig", "fields": )" + c.fields + R"(}]},
        {"name": "G", "components": [{"type": "CameraGlitch"}]},
        {"name": "L", "components": [{"type": "Canvas"}, {"type": "Text"}]},
        {"name": "P"}]})";
}

// A macro and not a constant, so that the compiler can join it to the string literals around it.
// Its three entries just meet min_length(3); naming P three times is fine because the rule counts
// entries, not different objects. It brings no braces and no trailing comma, so each case adds its
// own.
#define GOOD_PANELS R"("panels": [{"object": "P"}, {"object": "P"}, {"object": "P"}])"

class DeclaredRules : public ::testing::TestWithParam<RuleCase> {};

// A list that is left out stays empty and gives no warning, while one with two of the three
// entries does. EmptyListIsUnset and ShortList hold the two sides of that line.
TEST_P(DeclaredRules, WarnWhereTheContentCannotWork) {
    const RuleCase& c = GetParam();
    probe::SceneLoad s([](host::TypeRegistry& r) { r.add<Rig>("Rig"); });
    // A broken rule must not fail the load, so this is expected in every case, with or without a
    // warning.
    EXPECT_TRUE(s.load(scene(c))) << s.diags.to_string();  // warnings only
    // Looks at the first character because comparing the pointer itself with "" would compare
    // addresses, not text.
    if (*c.pointer == '\0') {
        EXPECT_TRUE(s.diags.empty()) << s.diags.to_string();
        return;
    }
    // Stops the test here on a wrong count, since front() below needs an entry. Exactly one also
    // shows that the rules the case keeps stay silent.
    ASSERT_EQ(s.diags.size(), 1u) << s.diags.to_string();
    const scenefile::Diagnostic& d = s.diags.items().front();
    EXPECT_EQ(d.severity, scenefile::Severity::Warning);
    // The warning belongs to the object that holds the Rig, even when the message names another
    // one, such as P or G.
    EXPECT_EQ(d.object, "R");
    EXPECT_EQ(d.pointer, c.pointer) << d.format();
    EXPECT_EQ(d.message, c.message) << d.format();
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Rules, DeclaredRules, ::testing::Values(
    RuleCase{.name = "Holds", .fields = "{" GOOD_PANELS R"(, "glitch": {"object": "G"}, "labels": [{"object": "L"}]})", .camera = true, .pointer = "", .message = ""},
    RuleCase{.name = "ShortList", .fields = R"({"panels": [{"object": "P"}, {"object": "P"}]})", .camera = true, .pointer = "/objects/0/components/1/fields/panels", .message = "expected at least 3 entries in \"panels\" of Rig, found 2: Rig uses entries 0 to 2, and each use of a missing one will fail"},
    RuleCase{.name = "EmptyListIsUnset", .fields = "{}", .camera = true, .pointer = "", .message = ""},
    RuleCase{.name = "ZeroDuration", .fields = "{" GOOD_PANELS R"(, "period": 0})", .camera = true, .pointer = "/objects/0/components/1/fields/period", .message = "expected \"period\" of Rig to be greater than 0, found 0: at that value what Rig times freezes or ends at once"},
    RuleCase{.name = "NegativeDuration", .fields = "{" GOOD_PANELS R"(, "period": -0.5})", .camera = true, .pointer = "/objects/0/components/1/fields/period", .message = "expected \"period\" of Rig to be greater than 0, found -0.5: at that value what Rig times freezes or ends at once"},
    RuleCase{.name = "NegativeCount", .fields = "{" GOOD_PANELS R"(, "steps": -2})", .camera = true, .pointer = "/objects/0/components/1/fields/steps", .message = "expected \"steps\" of Rig to be greater than 0, found -2: at that value what Rig times freezes or ends at once"},
    RuleCase{.name = "ReferenceWithoutTheComponent", .fields = "{" GOOD_PANELS R"(, "glitch": {"object": "P"}})", .camera = true, .pointer = "/objects/0/components/1/fields/glitch", .message = "expected \"glitch\" of Rig to name an object with a CameraGlitch, found \"P\" without one: Rig looks it up there, and each use will fail"},
    RuleCase{.name = "ListEntryWithoutTheComponent", .fields = "{" GOOD_PANELS R"(, "labels": [{"object": "L"}, {"object": "G"}]})", .camera = true, .pointer = "/objects/0/components/1/fields/labels/1", .message = "expected \"labels\" of Rig to name an object with a Text, found \"G\" without one: Rig looks it up there, and each use will fail"},
    RuleCase{.name = "OwnObjectWithoutTheComponent", .fields = "{" GOOD_PANELS "}", .camera = false, .pointer = "/objects/0/components/0", .message = "expected a Camera on \"R\" for Rig, found none: Rig looks it up on its own object, and each use will fail"}),
    testing_support::CaseName{});
// clang-format on

#undef GOOD_PANELS

// The prefab breaks the rule once and is placed twice. That must give one warning, which counts
// the second instance in its text, and not two warnings.
TEST(DeclaredRules, AreMetOncePerPrefabWithTheInstancesCounted) {
    probe::SceneLoad s([](host::TypeRegistry& r) { r.add<Rig>("Rig"); });
    // Inside a prefab "." is its own root, so the list has three entries without any other object.
    // The Camera is there too, which leaves period as the only broken rule.
    ASSERT_TRUE(s.prefab("rig.json", R"({"objects": [{"name": "R", "components": [
        {"type": "Camera"}, {"type": "Rig", "fields": {"period": 0,
         "panels": [{"object": "."}, {"object": "."}, {"object": "."}]}}]}]})"));
    ASSERT_TRUE(s.load(R"({"objects": [{"name": "A", "prefab": "rig.json"},
                                        {"name": "B", "prefab": "rig.json"}]})"))
        << s.diags.to_string();
    ASSERT_EQ(s.diags.size(), 1u) << s.diags.to_string();
    const scenefile::Diagnostic& d = s.diags.items().front();
    // The value is written in the prefab, so the warning names that file and a pointer within it,
    // not the scene that places it.
    EXPECT_EQ(d.file, "rig.json");
    EXPECT_EQ(d.pointer, "/objects/0/components/1/fields/period");
    EXPECT_EQ(d.message,
              "expected \"period\" of Rig to be greater than 0, found 0: at that value what Rig "
              "times freezes or ends at once (and in 1 more instance of this prefab)");
}

// A rule on a field of the wrong type is a mistake in the code, not in the content, so it is
// thrown when the type is registered, before any scene is read.
TEST(DeclaredRules, AreRefusedOnFieldsTheyCannotApplyTo) {
    class Misdeclared final : public host::Component {
    public:
        std::string name;
        static void describe(host::Fields<Misdeclared>& f) {
            // positive() needs a number to compare with 0, and this field is a string.
            f.field("name", &Misdeclared::name).positive();
        }
    };
    host::TypeRegistry r;
    EXPECT_THROW(r.add<Misdeclared>("Misdeclared"), std::logic_error);
}

}  // namespace
