/*
 * Loads scenes that place prefabs and checks either the objects that come out or the diagnostics
 * that refuse them. Most tests hand prefab texts to a SceneLoad under their content paths and then
 * load a scene that names those paths; a prefab must be added before the load that uses it. The
 * refusals share one parameterized test on the first diagnostic, and separate tests cover the
 * chain of instances, repeated mistakes and the limits on depth and object count. The last test
 * reads a content folder that it writes itself.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "scenefile/content.hpp"
#include "scenefile/probe.hpp"
#include "scenefile/temp_content.hpp"
#include "support/case_name.hpp"
#include "support/component_types.hpp"

namespace {

using probe::Probe;
using probe::SceneLoad;

// A rocket with a flame and a nested spark; its references use "./" for
// its own parts and a scene-root path for the holder.
constexpr const char* kRocket = R"({"objects": [{"name": "Rocket", "active": false,
  "transform": {"position": [1, 1, 1], "scale": [2, 2, 2]},
  "components": [{"type": "Probe", "fields": {
    "target": {"object": "./Flame"}, "image": {"component": "./Flame#Image"},
    "targets": [{"object": "."}, {"object": "Holder"}, {"object": "./Spark2/Core"}]}}],
  "children": [
    {"name": "Flame", "components": [{"type": "Image"}]},
    {"prefab": "prefabs/spark.json", "name": "Spark2"}]}]})";
// Its "./Core" reference has to find Core whatever the root ends up being called. The tests place
// this prefab as Spark2 inside the rocket and as Outer at the scene root.
constexpr const char* kSpark = R"({"objects": [{"name": "Spark",
  "components": [{"type": "Probe", "fields": {"target": {"object": "./Core"}}}],
  "children": [{"name": "Core"}]}]})";

// Places the same prefab twice with different overrides, so that a value or reference leaking from
// one instance to the other would show.
TEST(Prefab, InstantiatesInPlaceWithOverridesAndPrefabRelativeReferences) {
    SceneLoad s;
    ASSERT_TRUE(s.prefab("prefabs/rocket.json", kRocket));
    ASSERT_TRUE(s.prefab("prefabs/spark.json", kSpark));
    // The first instance overrides the name and position, the second only the active flag. Between
    // them each kind of override is seen both given and left out.
    ASSERT_TRUE(s.load(R"({"objects": [{"name": "Holder"},
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"prefab": "prefabs/rocket.json", "name": "R1", "transform": {"position": [5, 0, 0]}},
        {"prefab": "prefabs/rocket.json", "active": true}]}]})"))
        << s.diags.to_string();
    // Holder and Canvas are the scene's own two. Each instance adds four: the rocket, Flame,
    // Spark2 and the Core inside it, which makes 10 in all.
    EXPECT_EQ(s.counts.objects, 2u + 2u * 4u);

    // The instance's name and position win; the prefab's scale and flag stay.
    const host::Object& r1 = s.at("Canvas/R1");
    EXPECT_FALSE(r1.active());
    // A transform is merged key by key and not replaced as a whole: the position comes from the
    // instance, while the scale it does not mention stays at the prefab's 2.
    EXPECT_EQ(r1.transform().local_position, host::Vec3(5, 0, 0));
    EXPECT_EQ(r1.transform().local_scale, host::Vec3(2));
    const host::Object& second = s.at("Canvas/Rocket");  // no name given: the prefab's
    // The prefab says false and this instance says true, so the instance's flag wins here.
    EXPECT_TRUE(second.active());
    EXPECT_EQ(second.transform().local_position, host::Vec3(1));

    // "./" starts at each instance's own root; other paths at the scene root.
    for (const char* root : {"Canvas/R1", "Canvas/Rocket"}) {
        SCOPED_TRACE(root);
        const std::string r = root;
        const Probe& p = s.component<Probe>(r);
        // Compares addresses, not names. Both instances have a Flame, and only the one below this
        // root is right.
        EXPECT_EQ(p.target.get(), &s.at(r + "/Flame"));
        EXPECT_EQ(p.image.get(), &s.component<host::Image>(r + "/Flame"));
        ASSERT_EQ(p.targets.size(), 3u);
        EXPECT_EQ(p.targets[0].get(), &s.at(r));
        // Without "./" the path starts at the scene root, so both instances share the one Holder.
        EXPECT_EQ(p.targets[1].get(), &s.at("Holder"));
        // The path goes on into the nested prefab, and it has to use the name given there, Spark2,
        // not the Spark of the prefab's own file.
        EXPECT_EQ(p.targets[2].get(), &s.at(r + "/Spark2/Core"));
        // The nested prefab's "./" is its own root, renamed by its instance.
        EXPECT_EQ(s.component<Probe>(r + "/Spark2").target.get(), &s.at(r + "/Spark2/Core"));
    }
}

// Three files describe one object here: spark.json its parts, wrapped.json a name, position and
// scale, and the scene another name and scale. The outermost file that gives a value wins.
TEST(Prefab, AnOuterInstanceOverridesARootThatIsItselfAnInstance) {
    SceneLoad s;
    ASSERT_TRUE(s.prefab("prefabs/spark.json", kSpark));
    ASSERT_TRUE(s.prefab("prefabs/wrapped.json", R"({"objects": [{"prefab": "prefabs/spark.json",
        "name": "Inner", "transform": {"position": [1, 2, 3], "scale": [4, 4, 4]}}]})"));
    ASSERT_TRUE(s.load(R"({"objects": [{"prefab": "prefabs/wrapped.json", "name": "Outer",
        "transform": {"scale": [7, 7, 7]}}]})"))
        << s.diags.to_string();
    const host::Object& o = s.at("Outer");
    // The scene gives no position, so the one from the middle file stays, while its scale of 4
    // gives way to the scene's 7.
    EXPECT_EQ(o.transform().local_position, host::Vec3(1, 2, 3));
    EXPECT_EQ(o.transform().local_scale, host::Vec3(7));
    // An instance adds no level of its own: Core sits directly below Outer, and the reference
    // still finds it after two renames.
    EXPECT_EQ(s.component<Probe>("Outer").target.get(), &s.at("Outer/Core"));
}

// One set of prefabs and a scene that must be refused. Only the first diagnostic is compared, and
// its message only in part, so a case can quote just the words that matter.
struct BadPrefab {
    const char* name;
    // Content path to JSON text. It stays empty when the mistake is in the scene itself or the
    // prefab is meant to be absent.
    std::map<std::string, std::string> prefabs;
    const char* scene;
    const char* file;     // of the first diagnostic
    const char* pointer;  // in that file
    const char* message;  // a part of its message
    // Is 0 for a mistake in the scene file, 1 inside a prefab the scene places and 2 inside one
    // nested in that. The Cycle case has 2: the scene places a.json, which places b.json, where
    // the repeat is found.
    std::size_t chain;    // prefab instances that led there
};

class PrefabRefuses : public ::testing::TestWithParam<BadPrefab> {};

TEST_P(PrefabRefuses, NamingTheFileThePointerAndTheInstances) {
    const BadPrefab& c = GetParam();
    SceneLoad s;
    // The prefabs themselves must be accepted here, since their mistakes are to be found only when
    // a scene uses them.
    for (const auto& [path, text] : c.prefabs)
        ASSERT_TRUE(s.prefab(path, text)) << path;
    EXPECT_FALSE(s.load(c.scene));
    // Must stop the test when the list is empty, because front() below needs an entry.
    ASSERT_FALSE(s.diags.empty());
    const scenefile::Diagnostic& d = s.diags.items().front();
    EXPECT_EQ(d.file, c.file) << d.format();
    EXPECT_EQ(d.pointer, c.pointer) << d.format();
    EXPECT_NE(d.message.find(c.message), std::string::npos) << d.format();
    EXPECT_EQ(d.chain.size(), c.chain) << d.format();
}

// Shared by the cases whose mistake is inside a.json or below it. It gives the instance no name,
// so the prefab's own root name A shows up in messages such as "A/Nope".
constexpr const char* kUsesA = R"({"objects": [{"prefab": "prefabs/a.json"}]})";

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, PrefabRefuses, ::testing::Values(
    BadPrefab{"Cycle", {{"prefabs/a.json", R"({"objects": [{"name": "A", "children": [{"prefab": "prefabs/b.json"}]}]})"}, {"prefabs/b.json", R"({"objects": [{"name": "B", "children": [{"prefab": "prefabs/a.json"}]}]})"}}, kUsesA, "prefabs/b.json", "/objects/0/children/0/prefab", "found the cycle scene.json → prefabs/a.json → prefabs/b.json → prefabs/a.json", 2},
    BadPrefab{"ContainsItself", {{"prefabs/a.json", R"({"objects": [{"prefab": "prefabs/a.json"}]})"}}, kUsesA, "prefabs/a.json", "/objects/0/prefab", "cycle scene.json → prefabs/a.json → prefabs/a.json", 1},
    BadPrefab{"Missing", {}, R"({"objects": [{"prefab": "prefabs/nope.json"}]})", "scene.json", "/objects/0/prefab", "expected a prefab file inside the content folder, found \"prefabs/nope.json\": no such file", 0},
    BadPrefab{"TwoRoots", {{"prefabs/a.json", R"({"objects": [{"name": "A"}, {"name": "B"}]})"}}, kUsesA, "prefabs/a.json", "/objects", "expected exactly one root object in a prefab, found 2", 1},
    BadPrefab{"NotAPath", {}, R"({"objects": [{"prefab": 3}]})", "scene.json", "/objects/0/prefab", "expected a string", 0},
    BadPrefab{"InstanceWithOwnParts", {{"prefabs/a.json", R"({"objects": [{"name": "A"}]})"}}, R"({"objects": [{"prefab": "prefabs/a.json", "components": []}]})", "scene.json", "/objects/0/components", "unknown key \"components\" in a prefab instance", 0},
    BadPrefab{"RelativePathInAScene", {}, R"({"objects": [{"name": "A", "components": [{"type": "Probe", "fields": {"target": {"object": "./B"}}}]}]})", "scene.json", "/objects/0/components/0/fields/target/object", "relative to a prefab's root, and only inside a prefab", 0},
    BadPrefab{"ErrorInsideANestedPrefab", {{"prefabs/a.json", R"({"objects": [{"name": "A", "children": [{"prefab": "prefabs/b.json"}]}]})"}, {"prefabs/b.json", R"({"objects": [{"name": "B", "components": [{"type": "Probe", "fields": {"speed": "fast"}}]}]})"}}, kUsesA, "prefabs/b.json", "/objects/0/components/0/fields/speed", "expected a number", 2},
    BadPrefab{"DanglingPrefabRelativeReference", {{"prefabs/a.json", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "fields": {"target": {"object": "./Nope"}}}]}]})"}}, kUsesA, "prefabs/a.json", "/objects/0/components/0/fields/target/object", "expected an object at \"A/Nope\"", 1},
    BadPrefab{"PrefabRelativeReferenceBelowAnAmbiguousRoot", {{"prefabs/a.json", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "fields": {"target": {"object": "./Part"}}}], "children": [{"name": "Part"}]}]})"}}, R"({"objects": [{"prefab": "prefabs/a.json"}, {"prefab": "prefabs/a.json"}]})", "prefabs/a.json", "/objects/0/components/0/fields/target/object", "expected an object at \"A/Part\", found the path \"A/Part\" is ambiguous: 2 objects are named \"A\" at the scene root", 1}),
    testing_support::CaseName{});
// clang-format on

TEST(Prefab, DiagnosticsNameTheObjectAndEachInstanceOutermostLast) {
    // Every level gets a name that differs from its prefab's root name, so the checks below can
    // tell which of the two was used.
    SceneLoad s;
    ASSERT_TRUE(s.prefab("prefabs/a.json", R"({"objects": [{"name": "A", "children": [
        {"prefab": "prefabs/b.json", "name": "Mid"}]}]})"));
    ASSERT_TRUE(s.prefab("prefabs/b.json", R"({"objects": [{"name": "B", "children": [
        {"name": "Leaf", "components": [{"type": "Nope"}]}]}]})"));
    EXPECT_FALSE(s.load(R"({"objects": [{"name": "Root", "children": [
        {"prefab": "prefabs/a.json", "name": "Top"}]}]})"));
    ASSERT_EQ(s.diags.size(), 1u) << s.diags.to_string();
    const scenefile::Diagnostic& d = s.diags.items()[0];
    // The path is the one in the built scene, so the instance names Top and Mid stand where the
    // prefabs say A and B.
    EXPECT_EQ(d.object, "Root/Top/Mid/Leaf");
    ASSERT_EQ(d.chain.size(), 2u);
    // The chain starts at the innermost instance: first the place in a.json that uses b.json, then
    // the place in the scene that uses a.json. Both pointers read the same here, so only the file
    // and object tell the two apart.
    EXPECT_EQ(d.chain[0].file, "prefabs/a.json");
    EXPECT_EQ(d.chain[0].pointer, "/objects/0/children/0");
    EXPECT_EQ(d.chain[0].object, "Root/Top/Mid");
    EXPECT_EQ(d.chain[1].file, "scene.json");
    EXPECT_EQ(d.chain[1].pointer, "/objects/0/children/0");
    EXPECT_EQ(d.chain[1].object, "Root/Top");
}

// Three instances repeat the same mistake. The first is reported and the other two are only
// counted, which gives the "2 more" in the message.
TEST(Prefab, AMistakeInAPrefabIsReportedOnceForAllItsInstances) {
    SceneLoad s;
    ASSERT_TRUE(s.prefab("prefabs/a.json", R"({"objects": [{"name": "A", "components": [
        {"type": "Probe", "fields": {"speed": "fast"}}]}]})"));
    EXPECT_FALSE(s.load(R"({"objects": [{"prefab": "prefabs/a.json", "name": "A1"},
        {"prefab": "prefabs/a.json", "name": "A2"}, {"prefab": "prefabs/a.json", "name": "A3"}]})"));
    ASSERT_EQ(s.diags.size(), 1u) << s.diags.to_string();
    // The error count must agree with the list: the repeats do not count as errors of their own.
    EXPECT_EQ(s.diags.errors(), 1u);
    EXPECT_NE(s.diags.items()[0].message.find("(and in 2 more instances of this prefab)"),
              std::string::npos)
        << s.diags.to_string();
}

TEST(Prefab, NestingDeeperThanTheLimitIsRefusedWithTheChain) {
    SceneLoad s;
    // One more than allowed. With the limit of 16 this writes p0 to p16, each placing the next, so
    // p15 is the 16th level and p16 the first one too deep.
    const std::size_t levels = scenefile::kMaxPrefabDepth + 1;
    for (std::size_t i = 0; i < levels; ++i) {
        const std::string next = "prefabs/p" + std::to_string(i + 1) + ".json";
        ASSERT_TRUE(s.prefab(
            "prefabs/p" + std::to_string(i) + ".json",
            R"({"objects": [{"name": "P", "children": [{"prefab": ")" + next + R"("}]}]})"));
    }
    // Ends the row with a real file, so that a missing prefab cannot be the reason for the
    // refusal.
    s.prefab("prefabs/p" + std::to_string(levels) + ".json", R"({"objects": [{"name": "End"}]})");
    EXPECT_FALSE(s.load(R"({"objects": [{"prefab": "prefabs/p0.json"}]})"));
    ASSERT_EQ(s.diags.size(), 1u) << s.diags.to_string();
    const scenefile::Diagnostic& d = s.diags.items()[0];
    // The refusal points to the file that names the prefab too deep, not to that prefab itself.
    // The number is written out, so a change to kMaxPrefabDepth has to be made here as well.
    EXPECT_EQ(d.file, "prefabs/p15.json");
    EXPECT_NE(d.message.find("expected prefabs nested at most 16 deep, found deeper: scene.json → "
                             "prefabs/p0.json → prefabs/p1.json"),
              std::string::npos)
        << d.message;
    EXPECT_NE(d.message.find("prefabs/p15.json → prefabs/p16.json"), std::string::npos);
}

// The files stay few and small while the objects multiply by ten per level. The nesting is 11
// deep, below the limit of 16, so only the object count can stop this load.
TEST(Prefab, InstancesThatMultiplyPastTheObjectLimitAreRefused) {
    SceneLoad s;
    // Ten levels of ten instances each would make 10^10 objects.
    for (int i = 0; i < 10; ++i) {
        // Ten entries named C0 to C9, all placing the prefab of the next level. The comma goes
        // before every entry but the first.
        std::string children;
        for (int k = 0; k < 10; ++k)
            children += std::string(k ? "," : "") + R"({"prefab": "prefabs/l)" +
                        std::to_string(i + 1) + R"(.json", "name": "C)" + std::to_string(k) + "\"}";
        ASSERT_TRUE(s.prefab("prefabs/l" + std::to_string(i) + ".json",
                             R"({"objects": [{"name": "L", "children": [)" + children + "]}]}"))
            << children;
    }
    // The last level has no children, so the tree is finite and would end if the limit did not
    // stop it. Its first six levels hold 1 + 10 + ... + 100000 = 111111 objects, and the seventh
    // alone would add a million.
    s.prefab("prefabs/l10.json", R"({"objects": [{"name": "Leaf"}]})");
    EXPECT_FALSE(s.load(R"({"objects": [{"prefab": "prefabs/l0.json"}]})")) << s.counts.objects;
    // One error for the whole scene, not one for each object past the limit.
    ASSERT_EQ(s.diags.errors(), 1u) << s.diags.to_string();
    EXPECT_NE(s.diags.items()[0].message.find("expected at most 262144 objects in a scene"),
              std::string::npos);
    // Building stops exactly at the limit: the object that would go past it is not counted.
    EXPECT_EQ(s.counts.objects, scenefile::kMaxSceneObjects);
}

// Prefab paths obey the content folder's rules like every other path.
TEST(PrefabContent, PathsStayInsideTheContentFolder) {
    probe::TempContent t;
    t.write("build.json", R"({"packageId": "p", "scenes": ["scenes/a.json"]})");
    t.write("prefabs/ok.json", R"({"objects": [{"name": "Ok"}]})");
    // Written at the same path the scene's second object names. The refusal expected below is
    // about the ".." in the path, not about a missing file.
    t.write("../secret.json", R"({"objects": [{"name": "Secret"}]})");
    // A valid prefab comes first to show that the check goes on past it, and that the pointers
    // count from the object's place in the list: 1 and 2 are the refused ones.
    t.write("scenes/a.json", R"({"objects": [{"prefab": "prefabs/ok.json"},
        {"prefab": "../secret.json"}, {"prefab": "/etc/passwd"}]})");
    host::TypeRegistry registry = testing_support::all_component_types();
    scenefile::Diagnostics diags;
    const auto content = scenefile::read_content(t.dir(), diags);
    ASSERT_TRUE(content) << diags.to_string();
    // Adds to the same list that reading used, so the count of 2 below covers both steps and shows
    // that ok.json brought no diagnostic.
    scenefile::check_content(*content, registry, diags);
    ASSERT_EQ(diags.size(), 2u) << diags.to_string();
    EXPECT_EQ(diags.items()[0].pointer, "/objects/1/prefab");
    // The two paths are refused for different reasons, so each message is checked for its own:
    // ".." here and an absolute path in the next.
    EXPECT_NE(diags.items()[0].message.find("contains \"..\""), std::string::npos);
    EXPECT_EQ(diags.items()[1].pointer, "/objects/2/prefab");
    EXPECT_NE(diags.items()[1].message.find("absolute"), std::string::npos);
}

}  // namespace
