// A reference path that does not start at a root gets a hint that paths
// start at the scene root, with the path the author probably meant.

#include <gtest/gtest.h>

#include "scenefile/probe.hpp"
#include "support/case_name.hpp"

namespace {

// The target "B" is A's own child written without "./", so looked up from the scene root it names
// nothing. The last case expects the hint "./B" for it.
constexpr const char* kPrefab = R"({"objects": [{"name": "A", "components": [
    {"type": "Probe", "fields": {"target": {"object": "B"}}}], "children": [{"name": "B"}]}]})";

struct HintCase {
    const char* name;
    const char* target;  // of a Probe on Canvas/Menu, or "" for the prefab case
    // Compared whole, so a case fixes the suggested path and also that no suggestion is made where
    // none is expected.
    const char* message;
};

class ReferenceHint : public ::testing::TestWithParam<HintCase> {};

TEST_P(ReferenceHint, SaysWherePathsStart) {
    const HintCase& c = GetParam();
    probe::SceneLoad s;
    ASSERT_TRUE(s.prefab("prefabs/a.json", kPrefab));
    // A non-empty target puts a Probe on Canvas/Menu that refers to it. An empty one leaves Menu's
    // components array empty, so the failing reference can come only from the prefab instance.
    const std::string probe =
        *c.target ? std::string(R"({"type": "Probe", "fields": {"target": {"object": ")") +
                        c.target + R"("}}})"
                  : "";
    // The leading comma makes the instance a second root after Canvas. In the other cases the
    // prefab is registered but not instantiated, so its own unresolved "B" does not add a second
    // diagnostic to the one expected below.
    const std::string instance = *c.target ? "" : R"(, {"prefab": "prefabs/a.json"})";
    EXPECT_FALSE(s.load(R"({"objects": [{"name": "Canvas", "children": [{"name": "Menu",
        "components": [)" +
                        probe + R"(], "children": [{"name": "Skip"}]}]})" + instance + "]}"));
    ASSERT_EQ(s.diags.size(), 1u) << s.diags.to_string();
    EXPECT_EQ(s.diags.items()[0].message, c.message);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, ReferenceHint, ::testing::Values(
    HintCase{"RelativeToTheReferrer", "Skip", R"(expected an object at "Skip", found no object "Skip" at the scene root (object paths start at the scene root: did you mean "Canvas/Menu/Skip"?))"},
    HintCase{"RelativeToAnAncestor", "Menu/Skip", R"(expected an object at "Menu/Skip", found no object "Menu" at the scene root (object paths start at the scene root: did you mean "Canvas/Menu/Skip"?))"},
    HintCase{"NotFoundAnywhere", "Menu/Nope", R"(expected an object at "Menu/Nope", found no object "Menu" at the scene root (object paths start at the scene root))"},
    HintCase{"AMisspeltRootHasOnlyItsSuggestion", "Canvs", R"(expected an object at "Canvs", found no object "Canvs" at the scene root, did you mean "Canvas"?)"},
    HintCase{"RelativeToThePrefabRoot", "", R"(expected an object at "B", found no object "B" at the scene root (object paths start at the scene root; inside a prefab, "./" starts at the prefab's root: did you mean "./B"?))"}),
    testing_support::CaseName{});
// clang-format on

}  // namespace
