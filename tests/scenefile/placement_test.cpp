// Placement rules come from each type's `describe`: a type the loader has
// never heard of gets them enforced just as the host's UI, renderers and
// image targets do.
#include <gtest/gtest.h>

#include "scenefile/probe.hpp"
#include "support/case_name.hpp"

namespace {

// Carries three placement rules at once: a string that must name a build target, a Canvas on the
// object or above it, and at most one of its kind on an object.
class Gauge final : public host::Component {
public:
    std::string dial;
    static void describe(host::Fields<Gauge>& f) {
        // The field's default "" is checked as well. A dial that is left out is refused like a
        // wrong one, but at the component, since the scene has no value to point to.
        f.field("dial", &Gauge::dial).names_build_target("dial");
        // The kind is a plain string and not the C++ type, which lets unrelated types share it.
        f.needs_canvas_above().one_per_object_of_kind("Gauge");
    }
};

// Shares the gauge's kind, so the two may not share an object.
class SpareGauge final : public host::Component {
public:
    // With the same kind as Gauge, one of each on an object counts as two. The refusal then points
    // to the components list, not to either entry.
    static void describe(host::Fields<SpareGauge>& f) { f.one_per_object_of_kind("Gauge"); }
};

void more_types(host::TypeRegistry& r) {
    r.add<Gauge>("Gauge");
    r.add<SpareGauge>("SpareGauge");
}

// One component list for the object C and the outcome it must give. An empty pointer means the
// scene loads, and message is then not read.
struct PlacementCase {
    const char* name;
    // Holds the entries without the list's brackets, so that a case can give more than one, parted
    // by commas.
    const char* components;  // of C, under a Canvas root when `canvas`
    // Also moves C: it is /objects/0 without the Canvas root and /objects/0/children/0 below it,
    // and the expected pointers follow.
    bool canvas;
    const char* pointer;  // of the one diagnostic, or "" when the scene loads
    const char* message;
};

// Builds C once and then places it either at the scene root or as the only child of Root.
std::string scene(const PlacementCase& c) {
    const std::string object =
        std::string(R"({"name": "C", "components": [)") + c.components + "]}";
    if (!c.canvas) return R"({"objects": [)" + object + "]}";
    return R"({"objects": [{"name": "Root", "components": [{"type": "Canvas"}], "children": [)" +
           object + "]}]}";
}

class Placement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(Placement, IsCheckedFromWhatTheTypeDeclares) {
    const PlacementCase& c = GetParam();
    probe::SceneLoad s(more_types);
    // Unlike the field rules that only warn, a broken placement rule fails the load, so the result
    // is kept and tested both ways.
    const bool ok = s.load(scene(c));
    if (*c.pointer == '\0') {
        EXPECT_TRUE(ok) << s.diags.to_string();
        return;
    }
    EXPECT_FALSE(ok);
    // Exactly one, so a scene that breaks one rule must not set off the others.
    ASSERT_EQ(s.diags.size(), 1u) << s.diags.to_string();
    const scenefile::Diagnostic& d = s.diags.items().front();
    EXPECT_EQ(d.pointer, c.pointer) << d.format();
    EXPECT_EQ(d.message, c.message) << d.format();
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Rules, Placement, ::testing::Values(
    PlacementCase{.name = "Holds", .components = R"({"type": "Gauge", "fields": {"dial": "Target_A"}})", .canvas = true, .pointer = "", .message = ""},
    PlacementCase{.name = "NoCanvas", .components = R"({"type": "Gauge", "fields": {"dial": "Target_A"}})", .canvas = false, .pointer = "/objects/0/components/0", .message = "expected a Canvas on \"C\" or an ancestor for the UI component Gauge, found none"},
    PlacementCase{.name = "TwoOfAKind", .components = R"({"type": "Gauge", "fields": {"dial": "Target_A"}}, {"type": "SpareGauge"})", .canvas = true, .pointer = "/objects/0/children/0/components", .message = "expected at most one Gauge on an object, found 2"},
    PlacementCase{.name = "UnknownTarget", .components = R"({"type": "Gauge", "fields": {"dial": "Target_B"}})", .canvas = true, .pointer = "/objects/0/children/0/components/0/fields/dial", .message = "expected one of the build's targets (Target_A), found \"Target_B\", did you mean \"Target_A\"?"},
    PlacementCase{.name = "TargetLeftUnset", .components = R"({"type": "Gauge"})", .canvas = true, .pointer = "/objects/0/children/0/components/0", .message = "expected one of the build's targets (Target_A), found \"\""}),
    testing_support::CaseName{});
// clang-format on

TEST(Placement, ABuildTargetRuleNeedsADeclaredStringField) {
    // A target is named by a string, so the rule cannot apply to this float field. Registration
    // throws before any scene is loaded.
    class Misdeclared final : public host::Component {
    public:
        float dial = 0.0f;
        static void describe(host::Fields<Misdeclared>& f) {
            f.field("dial", &Misdeclared::dial).names_build_target("dial");
        }
    };
    host::TypeRegistry r;
    EXPECT_THROW(r.add<Misdeclared>("Misdeclared"), std::logic_error);
}

}  // namespace
