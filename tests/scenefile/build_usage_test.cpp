// Targets that can never be found: declared while nothing in the build
// tracks, or declared and named by no component, across all the scenes.
#include <gtest/gtest.h>

#include "scenefile/content.hpp"
#include "scenefile/temp_content.hpp"
#include "support/case_name.hpp"
#include "support/component_types.hpp"

namespace {

// The texts are pasted into the JSON as they stand, so `targets` must be a whole array, while
// `first` and `second` hold bare objects or nothing.
struct UsageCase {
    const char* name;
    const char* targets;  // build.json "targets"
    const char* first;    // objects of scenes/a.json
    const char* second;   // objects of scenes/b.json
    const char* pointer;  // of the one warning in build.json, or "" for none
    const char* message;
};

constexpr const char* kTracker =
    R"({"name": "Cam", "components": [{"type": "TrackingBehaviour"}]})";
constexpr const char* kTargetA =
    R"({"name": "A", "components": [{"type": "ImageTarget", "fields": {"targetName": "A"}}]})";
// Both targets share one image, so a single t.png on disk serves every case.
constexpr const char* kTwoTargets =
    R"([{"name": "A", "image": "t.png", "width": 0.2}, {"name": "B", "image": "t.png", "width": 0.2}])";
constexpr const char* kOneTarget = R"([{"name": "A", "image": "t.png", "width": 0.2}])";

// Wraps the given objects in a scene document. Empty entries are skipped, and the comma depends on
// whether anything was written yet, not on the position in the list, so a skipped entry leaves no
// stray comma. objects({""}) gives a valid scene with an empty list.
std::string objects(std::initializer_list<const char*> list) {
    std::string out;
    for (const char* o : list)
        if (*o != '\0') out += std::string(out.empty() ? "" : ", ") + o;
    return R"({"objects": [)" + out + "]}";
}

class BuildUsage : public ::testing::TestWithParam<UsageCase> {};

// Builds a two-scene content folder, reads it, then checks it against the registry. The tracker
// and the ImageTarget sit in different scenes in the first case, which must stay silent: a check
// that looked at one scene at a time would warn there. In the last case target A is named and B is
// not, so the pointer carries index 1, the place of B in build.json.
TEST_P(BuildUsage, WarnsOfTargetsThatCanNeverBeFound) {
    const UsageCase& c = GetParam();
    probe::TempContent t;
    t.write("build.json", std::string(R"({"packageId": "p", "scenes": ["scenes/a.json", )") +
                              R"("scenes/b.json"], "targets": )" + c.targets + "}");
    // An empty file is enough: the cases that expect no diagnostics pass with it, so the image has
    // to exist but its pixels are not looked at.
    t.write("t.png", "");
    t.write("scenes/a.json", objects({c.first}));
    t.write("scenes/b.json", objects({c.second}));
    const host::TypeRegistry registry = testing_support::all_component_types();
    scenefile::Diagnostics diags;
    const auto content = scenefile::read_content(t.dir(), diags);
    // Fatal, because the content is dereferenced on the next step.
    ASSERT_TRUE(content) << diags.to_string();
    scenefile::check_content(*content, registry, diags);
    // An empty pointer marks a case that must produce no diagnostic at all, so there is nothing
    // further to compare.
    if (*c.pointer == '\0') {
        EXPECT_TRUE(diags.empty()) << diags.to_string();
        return;
    }
    // Exactly one: a build where nothing tracks must not also be warned about target by target.
    ASSERT_EQ(diags.size(), 1u) << diags.to_string();
    const scenefile::Diagnostic& d = diags.items().front();
    EXPECT_EQ(d.severity, scenefile::Severity::Warning);
    EXPECT_EQ(d.file, "build.json");
    EXPECT_EQ(d.pointer, c.pointer);
    EXPECT_EQ(d.message, c.message);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Targets, BuildUsage, ::testing::Values(
    UsageCase{.name = "TrackedAndNamed", .targets = kOneTarget, .first = kTracker, .second = kTargetA, .pointer = "", .message = ""},
    UsageCase{.name = "NoTargetsNoTracking", .targets = "[]", .first = "", .second = "", .pointer = "", .message = ""},
    UsageCase{.name = "NothingTracks", .targets = kOneTarget, .first = kTargetA, .second = "", .pointer = "/targets", .message = "expected a TrackingBehaviour (on the AR camera) in one of the build's scenes, found none: no target is ever tracked, so none is ever found"},
    UsageCase{.name = "TargetNamedByNoImageTarget", .targets = kTwoTargets, .first = kTracker, .second = kTargetA, .pointer = "/targets/1/name", .message = "expected an ImageTarget naming the target \"B\" in one of the build's scenes, found none: finding it shows nothing"}),
    testing_support::CaseName{});
// clang-format on

}  // namespace

namespace {

// The app's own components declare what they need: one case per kind of
// declaration, each a warning at the authored value or the component.
struct ComponentCase {
    const char* name;
    const char* objects;  // of the one scene; "P" is a plain object beside them
    // The plain object comes first in the scene, so the object under test has index 1 and these
    // pointers begin with /objects/1.
    const char* pointer;
    // Compared as a prefix, which leaves the rest of the message free to change.
    const char* message_start;
};

class AppComponents : public ::testing::TestWithParam<ComponentCase> {};

// Runs one scene with one faulty component through read_content and check_content. The place
// reported depends on the fault: a bad value is reported at its field, such as /fields/Duration
// for a duration of 0, while LostFound without an ImageTarget beside it has no field to blame and
// is reported at the component itself.
TEST_P(AppComponents, DeclareWhatTheyCannotWorkWithout) {
    const ComponentCase& c = GetParam();
    probe::TempContent t;
    t.write("build.json", R"({"packageId": "p", "storeBase": "https://s.example", )"
                          R"("scenes": ["a.json"]})");
    // "P" gives the cases an existing object to refer to, so that their references resolve and the
    // one declared need is what fails.
    t.write("a.json", std::string(R"({"objects": [{"name": "P"}, )") + c.objects + "]}");
    const host::TypeRegistry registry = testing_support::all_component_types();
    scenefile::Diagnostics diags;
    const auto content = scenefile::read_content(t.dir(), diags);
    ASSERT_TRUE(content) << diags.to_string();
    scenefile::check_content(*content, registry, diags);
    // A case must therefore satisfy everything else its component asks for. FivePanels, for
    // instance, fills both sound images, so that the panel count, 5 of at least 6, is its only
    // problem.
    ASSERT_EQ(diags.size(), 1u) << diags.to_string();
    EXPECT_EQ(diags.items().front().pointer, c.pointer);
    EXPECT_TRUE(diags.items().front().message.starts_with(c.message_start)) << diags.to_string();
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Declared, AppComponents, ::testing::Values(
    ComponentCase{.name = "GlitchOnACameraWithoutTheEffect", .objects = R"({"name": "F", "components": [{"type": "EffectGlitchAR", "fields": {"AR_Cam": {"object": "P"}}}]})", .pointer = "/objects/1/components/0/fields/AR_Cam", .message_start = "expected \"AR_Cam\" of EffectGlitchAR to name an object with a CameraGlitch, found \"P\""},
    ComponentCase{.name = "FivePanels", .objects = R"({"name": "C", "components": [{"type": "MainUIManager", "fields": {"SoundOnIMG": {"object": "P"}, "SoundOffIMG": {"object": "P"}, "PanelsMenu": [{"object": "P"}, {"object": "P"}, {"object": "P"}, {"object": "P"}, {"object": "P"}]}}]})", .pointer = "/objects/1/components/0/fields/PanelsMenu", .message_start = "expected at least 6 entries in \"PanelsMenu\" of MainUIManager, found 5"},
    ComponentCase{.name = "ReactionWithoutItsTarget", .objects = R"({"name": "T", "components": [{"type": "LostFound", "fields": {"myObject": {"object": "P"}, "myButtonInfo": {"object": "P"}, "PanelInfo_SCAN": {"object": "P"}}}]})", .pointer = "/objects/1/components/0", .message_start = "expected an ImageTarget on \"T\" for LostFound, found none"},
    ComponentCase{.name = "DissolveOfNoDuration", .objects = R"({"name": "D", "components": [{"type": "Dissolver", "fields": {"Duration": 0}}]})", .pointer = "/objects/1/components/0/fields/Duration", .message_start = "expected \"Duration\" of Dissolver to be greater than 0, found 0"}),
    testing_support::CaseName{});
// clang-format on

}  // namespace
