// One mistake, one message: what an unknown component type or a missing
// object causes elsewhere is counted into its diagnostic.

#include <gtest/gtest.h>

#include "scenefile/probe.hpp"
#include "support/case_name.hpp"

namespace {

// `objects` may hold several objects separated by commas, since it is pasted inside the children
// array of the root.
struct Cascade {
    const char* name;
    const char* objects;  // under a Canvas root
    const char* pointer;  // of the only diagnostic
    const char* message;  // all of it
};

class OneMistake : public ::testing::TestWithParam<Cascade> {};

// Loads a scene that must fail, with the case's objects as children of the Canvas object "C".
// Hence the pointers start with /objects/0/children and the scene paths with "C/".
TEST_P(OneMistake, OneMessageCountingWhatItCaused) {
    const Cascade& c = GetParam();
    probe::SceneLoad s;
    EXPECT_FALSE(s.load(
        std::string(
            R"({"objects": [{"name": "C", "components": [{"type": "Canvas"}], "children": [)") +
        c.objects + "]}]}"));
    // Fatal, since the items are indexed next; a second diagnostic would mean that a consequence
    // was reported on its own.
    ASSERT_EQ(s.diags.size(), 1u) << s.diags.to_string();
    EXPECT_EQ(s.diags.items()[0].pointer, c.pointer);
    // The whole text is compared because the counts are the point. Two calls on B1 and one on B2
    // make "3 bindings". For the missing object, the `target` field carries the message itself, so
    // only the two entries of `targets` are counted as references, beside the one binding.
    EXPECT_EQ(s.diags.items()[0].message, c.message);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, OneMistake, ::testing::Values(
    Cascade{"BindingsNamingTheUnknownType", R"({"name": "A", "components": [{"type": "Prob"}]},
        {"name": "B1", "components": [{"type": "Button", "fields": {"onClick": [{"object": "C/A", "call": "Prob.Poke"}, {"object": "C/A", "call": "Prob.Poke"}]}}]},
        {"name": "B2", "components": [{"type": "Button", "fields": {"onClick": [{"object": "C/A", "call": "Prob.Poke"}]}}]})",
        "/objects/0/children/0/components/0/type", R"(expected a registered component type, found "Prob", and 3 bindings that call it, did you mean "Probe"?)"},
    Cascade{"BindingsAndReferencesNamingTheMeantType", R"({"name": "A", "components": [{"type": "Imagee"}]},
        {"name": "B", "components": [{"type": "Probe", "fields": {"image": {"component": "C/A#Image"}}}, {"type": "Button", "fields": {"onClick": [{"object": "C/A", "call": "Image.Nothing"}]}}]})",
        "/objects/0/children/0/components/0/type", R"(expected a registered component type, found "Imagee", and 1 binding that calls it and 1 reference to it, did you mean "Image"?)"},
    Cascade{"AMissingObjectReferencedFromManyPlaces", R"({"name": "B", "components": [{"type": "Probe", "fields": {"target": {"object": "C/Gone"}, "targets": [{"object": "C/Gone"}, {"object": "C/Gone"}]}},
        {"type": "Button", "fields": {"onClick": [{"object": "C/Gone", "call": "Probe.Poke"}]}}]})",
        "/objects/0/children/0/components/0/fields/target/object", R"(expected an object at "C/Gone", found no object "Gone" under "C", and 1 binding that calls it and 2 references to it)"}),
    testing_support::CaseName{});
// clang-format on

TEST(OneMistake, AReferenceToAnotherTypeOnTheSameObjectIsStillReported) {
    // The unknown "Prob" is taken to mean "Probe", which does not explain a missing Image on the
    // same object. The reference therefore keeps its own diagnostic instead of being counted into
    // the first.
    probe::SceneLoad s;
    EXPECT_FALSE(s.load(R"({"objects": [{"name": "A", "components": [{"type": "Prob"}]},
        {"name": "B", "components": [{"type": "Probe", "fields": {"image": {"component": "A#Image"}}}]}]})"));
    ASSERT_EQ(s.diags.size(), 2u) << s.diags.to_string();
    EXPECT_EQ(s.diags.items()[1].message,
              "expected a Image on \"A\", found \"A\" has no Image (it has no components)");
}

}  // namespace
