/*
 * Feeds small JSON scenes from memory through SceneLoad and checks either the objects they build
 * or the diagnostics they produce. Success tests assert the load first, because the lookups by
 * path that follow throw when an object is not there. Refusals are rows of BadScene run by one
 * parameterised test, which looks at the first diagnostic of each load. Later tests cover the
 * nesting limit, the cost of resolving many references and the escaping of authored text in
 * messages. Each test that loads makes its own SceneLoad, so no runtime, scene or diagnostics
 * carry over.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <glm/gtc/quaternion.hpp>

#include "scenefile/probe.hpp"
#include "support/case_name.hpp"

namespace {

using probe::Probe;
using probe::SceneLoad;

// Holder comes first and refers to Canvas, Canvas/Logo and Later/Child, which are written after
// it, so its references cannot be resolved while it is being read. The Button's binding points the
// other way, back to Holder. Image and Button sit below an object with a Canvas because UI
// components are refused without one.
constexpr const char* kFullScene = R"({
  "objects": [
    {"name": "Holder",
     "transform": {"position": [1, 2, 3], "euler": [0, 90, 0], "scale": [2, 2, 2]},
     "components": [
       {"type": "Probe", "fields": {
          "flag": true, "count": -2147483648, "speed": 0.25, "label": "Переместил",
          "tint": [255, 0.5, 0, 1], "offset": [1, 2], "axis": [0, 0, 1], "turn": [0, 0, 0, 1],
          "mood": "Busy",
          "target": {"object": "Later/Child"},
          "image": {"component": "Canvas/Logo#Image"},
          "material": {"material": "Blue"}, "texture": {"texture": "logo"}, "mesh": {"mesh": "builtin:cube"},
          "targets": [{"object": "Canvas"}, null, {"object": "Later"}]}}]},
    {"name": "Canvas", "rect": {"position": [5, 6], "size": [300, 40]},
     "components": [{"type": "Canvas"}],
     "children": [
       {"name": "Logo", "active": false, "components": [{"type": "Image", "enabled": false}]},
       {"name": "Press", "components": [
         {"type": "Button", "fields": {"onClick": [{"object": "Holder", "call": "Probe.Poke"}]}}]}]},
    {"name": "Later", "children": [{"name": "Child"}]}
  ]
})";

TEST(SceneLoader, ReadsEveryKindOfFieldAndResolvesReferencesToLaterObjects) {
    SceneLoad s;
    ASSERT_TRUE(s.load(kFullScene)) << s.diags.to_string();
    // Holder, Canvas, Logo, Press, Later and Child make six, so nested children count like roots.
    // The four components are Probe, Canvas, Image and Button; the inactive object and the
    // disabled Image are counted too.
    EXPECT_EQ(s.counts.objects, 6u);
    EXPECT_EQ(s.counts.components, 4u);

    const Probe& p = s.component<Probe>("Holder");
    EXPECT_TRUE(p.flag);
    // The lowest value the field accepts; the refusal case CountBelowInt32 holds the next one
    // down, -2147483649.
    EXPECT_EQ(p.count, INT32_MIN);
    // 0.25 has an exact binary form, so comparing for equality is sound here.
    EXPECT_EQ(p.speed, 0.25f);
    EXPECT_EQ(p.label, "Переместил");
    EXPECT_EQ(p.tint, (host::Color{255.0f, 0.5f, 0.0f, 1.0f}));  // unclamped
    EXPECT_EQ(p.offset, host::Vec2(1, 2));
    // The authored [0, 0, 0, 1] puts w last while the constructor takes w first, so both spell the
    // identity. Passing the four values on in file order would give w = 0 and z = 1.
    EXPECT_EQ(p.turn, host::Quat(1, 0, 0, 0));  // [x,y,z,w]
    EXPECT_EQ(p.mood, probe::Mood::Busy);
    // Comparing addresses shows that the reference leads to the object in this scene, not to
    // another one of the same name.
    EXPECT_EQ(p.target.get(), &s.at("Later/Child"));
    // The reference resolves although Logo is inactive and its Image disabled: neither state hides
    // a target from the loader.
    EXPECT_EQ(p.image.get(), &s.component<host::Image>("Canvas/Logo"));
    EXPECT_EQ(p.material, s.assets().table.material("Blue"));  // shared, not a copy
    EXPECT_EQ(p.texture->name, "logo");
    EXPECT_EQ(p.mesh->name, "builtin:cube");
    ASSERT_EQ(p.targets.size(), 3u);
    EXPECT_EQ(p.targets[0].get(), &s.at("Canvas"));
    // A null in the list stays as an unset element. It keeps its place, so "Later" is still at
    // index 2.
    EXPECT_FALSE(p.targets[1]);
    EXPECT_EQ(p.targets[2].get(), &s.at("Later"));

    const host::Transform& t = s.at("Holder").transform();
    EXPECT_EQ(t.local_position, host::Vec3(1, 2, 3));
    EXPECT_EQ(t.local_scale, host::Vec3(2));
    // Rotating a vector checks the effect of the euler angles without depending on the sign of the
    // quaternion, since q and -q turn a vector alike. The sine and cosine are rounded, hence the
    // tolerance below.
    const host::Vec3 forward =
        t.local_rotation * host::Vec3(0, 0, 1);  // 90° about y turns +z to +x
    EXPECT_NEAR(forward.x, 1.0f, 1e-6f);
    EXPECT_EQ(s.at("Canvas").rect().anchored_position, host::Vec2(5, 6));
    EXPECT_EQ(s.at("Canvas").rect().size, host::Vec2(300, 40));
    // The object's active flag and the component's enabled flag are authored separately, so each
    // is checked on its own.
    EXPECT_FALSE(s.at("Canvas/Logo").active());
    EXPECT_FALSE(s.component<host::Image>("Canvas/Logo").enabled());

    // "Probe.Poke" is split at load time: the part before the dot picks the component on Holder,
    // which becomes the target, and the rest is kept as the operation's name.
    const auto& binding = s.component<host::Button>("Canvas/Press").onClick.at(0);
    EXPECT_EQ(binding.target.get(), &p);
    EXPECT_EQ(binding.operation, "Poke");
}

// Loading builds components without calling on_create; go_live() is the step that runs it. The
// created counter of the Probe shows both halves, 0 after the load and 1 after going live.
TEST(SceneLoader, RunsNoHookBeforeTheSceneGoesLiveAndNamesFieldsInFailures) {
    SceneLoad s;
    ASSERT_TRUE(s.load(R"({"objects": [{"name": "A", "components": [{"type": "Probe"}]}]})"));
    Probe& p = s.component<Probe>("A");
    EXPECT_EQ(p.created, 0);
    // The object is not authored as inactive; it counts as inactive in the hierarchy because its
    // scene is not live yet.
    EXPECT_FALSE(s.at("A").active_in_hierarchy());
    s.scene().go_live();
    EXPECT_EQ(p.created, 1);
    // The unset reference names its authored field when used.
    try {
        // The throw comes from reaching through the unset reference, before name() could run. If
        // it did not throw, FAIL() would report it, as the catch block alone would pass silently.
        p.target->name();
        FAIL() << "an unset reference must throw";
    } catch (const host::MissingReference& e) {
        // The scene never mentions "target", so the name in the message has to come from the
        // field's description in Probe, not from the JSON.
        EXPECT_STREQ(e.what(), "missing reference 'target': not set");
    }
}

// An empty "fields" object leaves the values of the member initialisers in place, such as 2.7f for
// speed. The reference also reports that it was never set.
TEST(SceneLoader, DefaultsStayWhenFieldsAreMissing) {
    SceneLoad s;
    ASSERT_TRUE(
        s.load(R"({"objects": [{"name": "A", "components": [{"type": "Probe", "fields": {}}]}]})"));
    const Probe& p = s.component<Probe>("A");
    EXPECT_EQ(p.speed, 2.7f);
    EXPECT_EQ(p.mood, probe::Mood::Calm);
    EXPECT_FALSE(p.target.was_set());
}

// The limit of one renderer per object is counted for each type apart, so one of each is accepted.
// The case TwoMeshRenderers has one of each plus a second MeshRenderer and is refused with "found
// 2", not 3.
TEST(SceneLoader, AcceptsAMeshRendererAndASkinnedOneOnOneObject) {
    SceneLoad s;
    ASSERT_TRUE(s.load(
        R"({"objects": [{"name": "A", "components": [{"type": "MeshRenderer"}, {"type": "SkinnedMeshRenderer"}]}]})"))
        << s.diags.to_string();
}

struct BadScene {
    const char* name;
    const char* text;
    // Compared whole. It is empty when the problem concerns the document itself, as with text that
    // is not valid JSON or a top level that is an array.
    const char* pointer;  // of the first diagnostic
    const char* message;  // a part of its message
};

// Shared by two instantiations: FieldValues, generated from kBadFields, and Structure, written out
// as whole scenes.
class SceneLoaderRefuses : public ::testing::TestWithParam<BadScene> {};

TEST_P(SceneLoaderRefuses, WithPointerAndExpectation) {
    const BadScene& c = GetParam();
    SceneLoad s;
    EXPECT_FALSE(s.load(c.text));
    // Must stop the test when there is no diagnostic, because front() on an empty list is
    // undefined.
    ASSERT_FALSE(s.diags.empty());
    const scenefile::Diagnostic& d = s.diags.items().front();
    EXPECT_EQ(d.file, "scene.json");
    // The pointer must match exactly while the message need only contain the expected part, so a
    // row can quote just the words that matter to it. Later diagnostics of the same load are not
    // looked at.
    EXPECT_EQ(d.pointer, c.pointer) << d.format();
    EXPECT_NE(d.message.find(c.message), std::string::npos) << d.format();
}

// Field values, one problem each: the fields of A's Probe, where the
// problem is (below A's fields), and a part of the message.
struct BadField {
    const char* name;
    const char* fields;
    const char* where;
    const char* message;
};

// The numeric rows sit just past the limits: 2147483648 is one above the largest int32,
// -2147483649 one below the smallest, and 1e39 exceeds the largest float, about 3.4e38. An integer
// field refuses 3.0 as well, although its value is whole, because it is written as a float.
const BadField kBadFields[] = {
    {"SpeedAString", R"({"speed": "fast"})", "/speed",
     "expected a number, found the string \"fast\""},
    {"CountPastInt32", R"({"count": 2147483648})", "/count",
     "expected an integer in the int32 range, found the integer 2147483648"},
    {"CountBelowInt32", R"({"count": -2147483649})", "/count", "int32 range"},
    {"CountFraction", R"({"count": 2.5})", "/count",
     "expected an integer in the int32 range, found the number 2.5"},
    {"CountWrittenAsFloat", R"({"count": 3.0})", "/count", "expected an integer"},
    {"SpeedPastFloat", R"({"speed": 1e39})", "/speed", "within float range"},
    {"FlagANumber", R"({"flag": 1})", "/flag", "expected true or false"},
    {"LabelNull", R"({"label": null})", "/label", "expected a string, found null"},
    {"TintOfThree", R"({"tint": [1, 1, 1]})", "/tint",
     "expected a colour [r,g,b,a], found an array of 3 values"},
    {"TintWithAString", R"({"tint": [1, 1, "1", 1]})", "/tint/2", "expected a number"},
    {"MoodANumber", R"({"mood": 1})", "/mood",
     "expected one of the names of enum<Mood> (Calm, Busy), found the integer 1"},
    {"MoodMisspelt", R"({"mood": "busy"})", "/mood", "did you mean \"Busy\"?"},
    {"TargetsNotAList", R"({"targets": {"object": "A"}})", "/targets",
     "expected a list (array) of object"},
    {"MisspeltField", R"({"spede": 1})", "/spede",
     "unknown field \"spede\", did you mean \"speed\"?"},
    {"OwnState", R"({"hits": 1})", "/hits", "the component's own state (not authorable)"},
    {"NoSuchObject", R"({"target": {"object": "Canvas/Nope"}})", "/target/object",
     "expected an object at \"Canvas/Nope\", found no object \"Nope\" under \"Canvas\""},
    {"MisspeltObject", R"({"target": {"object": "Canvas/Logi"}})", "/target/object",
     "did you mean \"Logo\"?"},
    {"AmbiguousPath", R"({"targets": [{"object": "Canvas/Twin/X"}]})", "/targets/0/object",
     "is ambiguous: 2 objects are named \"Twin\""},
    {"MaterialForObject", R"({"target": {"material": "Blue"}})", "/target",
     "expected an object reference {\"object\": \"path\"} or null, found a material reference"},
    {"PathAsString", R"({"target": "Canvas"})", "/target", "expected an object reference"},
    {"EmptyPath", R"({"target": {"object": ""}})", "/target/object", "the path is empty"},
    {"ComponentOfOtherType", R"({"image": {"component": "Canvas/Logo#Text"}})", "/image/component",
     "expected a component of type component<Image>, found Text"},
    {"ObjectWithoutComponent", R"({"image": {"component": "Canvas#Image"}})", "/image/component",
     "has no Image (it has: Canvas)"},
    {"MisspeltComponentType", R"({"image": {"component": "Canvas/Logo#Imag"}})", "/image/component",
     "no component type \"Imag\", did you mean \"Image\"?"},
    {"ComponentWithoutType", R"({"image": {"component": "Canvas/Logo"}})", "/image/component",
     "expected \"path#Type\""},
    {"MisspeltMaterial", R"({"material": {"material": "Bleu"}})", "/material/material",
     "found \"Bleu\", did you mean \"Blue\"?"},
    {"UnknownMesh", R"({"mesh": {"mesh": "builtin:sphere"}})", "/mesh/mesh",
     "expected the name of a mesh of the build"},
    {"MeshForTexture", R"({"texture": {"mesh": "builtin:quad"}})", "/texture",
     "expected a texture reference"},
};

// A's Probe gets the fields; a canvas holds a logo with an image and a
// text, and two siblings named "Twin".
std::vector<BadScene> field_cases() {
    // BadScene holds bare pointers and the tests run long after this function has returned, so the
    // composed strings need static storage.
    static std::vector<std::string> texts, pointers;  // the cases point into these
    // Reserving the full size keeps push_back from reallocating, which would move the strings and
    // could leave the c_str() pointers already handed out dangling. The vectors keep their
    // contents between calls, so a second call would grow them past this size; call the function
    // once only.
    texts.reserve(std::size(kBadFields));
    pointers.reserve(std::size(kBadFields));
    std::vector<BadScene> cases;
    for (const BadField& f : kBadFields) {
        // Logo is below Canvas because its Image and Text are UI components. Only the second Twin
        // has a child X, yet "Canvas/Twin/X" must be refused as ambiguous: the search does not
        // look ahead for the Twin that would fit.
        texts.push_back(R"({"objects": [
          {"name": "A", "components": [{"type": "Probe", "fields": )" +
                        std::string(f.fields) + R"(}]},
          {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
            {"name": "Logo", "components": [{"type": "Image"}, {"type": "Text"}]},
            {"name": "Twin"}, {"name": "Twin", "children": [{"name": "X"}]}]}]})");
        // The row's pointer is relative to the fields of A's Probe: "/tint/2" becomes
        // "/objects/0/components/0/fields/tint/2".
        pointers.push_back("/objects/0/components/0/fields" + std::string(f.where));
        // The name and message point to literals in kBadFields and need no storage of their own.
        cases.push_back({f.name, texts.back().c_str(), pointers.back().c_str(), f.message});
    }
    return cases;
}

// The generator runs while the tests are being registered, before any of them starts.
INSTANTIATE_TEST_SUITE_P(FieldValues, SceneLoaderRefuses, ::testing::ValuesIn(field_cases()),
                         testing_support::CaseName{});

// Objects, components, bindings and placement rules.
INSTANTIATE_TEST_SUITE_P(
    Structure, SceneLoaderRefuses,
    ::testing::Values(
        BadScene{"EmptyArray", R"([])", "",
                 "expected a scene object {\"objects\": [...]}, found an empty array"},
        BadScene{"MisspeltObjects", R"({"object": []})", "/object",
                 "unknown key \"object\" in a scene, did you mean \"objects\"?"},
        BadScene{"MisspeltActive", R"({"objects": [{"name": "A", "actve": false}]})",
                 "/objects/0/actve", "did you mean \"active\"?"},
        BadScene{"ObjectWithoutName", R"({"objects": [{"active": false}]})", "/objects/0",
                 "expected an object with a \"name\""},
        BadScene{"NameWithSlash", R"({"objects": [{"name": "A/B"}]})", "/objects/0/name",
                 "a non-empty name without '/', '#' or control characters"},
        BadScene{"NameForgingALogLine",
                 R"({"objects": [{"name": "Evil\n[frame 9 0.150s] ok: forged"}]})",
                 "/objects/0/name", "a non-empty name without '/', '#' or control characters"},
        BadScene{"NameWithTerminalEscapes", R"({"objects": [{"name": "Bell\u0007\u001b]0;x"}]})",
                 "/objects/0/name", "a non-empty name without '/', '#' or control characters"},
        BadScene{"MisspeltComponentType",
                 R"({"objects": [{"name": "A", "components": [{"type": "Imag"}]}]})",
                 "/objects/0/components/0/type", "did you mean \"Image\"?"},
        BadScene{
            "RotationAndEuler",
            R"({"objects": [{"name": "A", "transform": {"rotation": [0,0,0,1], "euler": [0,0,0]}}]})",
            "/objects/0/transform", "expected either \"rotation\" or \"euler\", found both"},
        BadScene{"ZeroQuaternion",
                 R"({"objects": [{"name": "A", "transform": {"rotation": [0,0,0,0]}}]})",
                 "/objects/0/transform/rotation", "a quaternion of non-zero length"},
        BadScene{"ImageWithoutCanvas",
                 R"({"objects": [{"name": "A", "components": [{"type": "Image"}]}]})",
                 "/objects/0/components/0",
                 "expected a Canvas on \"A\" or an ancestor for the UI component Image"},
        BadScene{
            "TwoMeshRenderers",
            R"({"objects": [{"name": "A", "components": [{"type": "MeshRenderer"}, {"type": "SkinnedMeshRenderer"}, {"type": "MeshRenderer"}]}]})",
            "/objects/0/components", "expected at most one MeshRenderer on an object, found 2"},
        BadScene{
            "TwoSkinnedMeshRenderers",
            R"({"objects": [{"name": "A", "components": [{"type": "SkinnedMeshRenderer"}, {"type": "SkinnedMeshRenderer"}]}]})",
            "/objects/0/components",
            "expected at most one SkinnedMeshRenderer on an object, found 2"},
        BadScene{
            "UnknownTargetName",
            R"({"objects": [{"name": "A", "components": [{"type": "ImageTarget", "fields": {"targetName": "Target_B"}}]}]})",
            "/objects/0/components/0/fields/targetName",
            "expected one of the build's targets (Target_A), found \"Target_B\", did you mean "
            "\"Target_A\"?"},
        BadScene{"CallOnMissingComponent",
                 R"({"objects": [{"name": "C", "components": [{"type": "Canvas"},
                      {"type": "Button", "fields": {"onClick": [{"object": "C", "call": "Probe.Poke"}]}}]}]})",
                 "/objects/0/components/1/fields/onClick/0/call",
                 "expected a Probe on \"C\", found \"C\" has no Probe"},
        BadScene{"CallOfAHook",
                 R"({"objects": [{"name": "C", "components": [{"type": "Canvas"}, {"type": "Probe"},
                      {"type": "Button", "fields": {"onClick": [{"object": "C", "call": "Probe.update"}]}}]}]})",
                 "/objects/0/components/2/fields/onClick/0/call",
                 "expected a public operation of Probe, found \"update\" (operations: Poke)"},
        BadScene{"MisspeltOperation",
                 R"({"objects": [{"name": "C", "components": [{"type": "Canvas"}, {"type": "Probe"},
                      {"type": "Button", "fields": {"onClick": [{"object": "C", "call": "Probe.poke"}]}}]}]})",
                 "/objects/0/components/2/fields/onClick/0/call", "did you mean \"Poke\"?"},
        BadScene{"BindingWithoutCall",
                 R"({"objects": [{"name": "C", "components": [{"type": "Canvas"}, {"type": "Probe"},
                      {"type": "Button", "fields": {"onClick": [{"object": "C"}]}}]}]})",
                 "/objects/0/components/2/fields/onClick/0", "expected an operation binding"},
        BadScene{"BrokenJson", "{\"objects\": [}", "",
                 "expected valid JSON, found an error at line 1, column 14"},
        BadScene{"NotUtf8", "{\"objects\": [{\"name\": \"\xff\"}]}", "",
                 "expected UTF-8 text, found an invalid byte sequence at line 1, column 24"},
        BadScene{"Empty", "", "", "expected valid JSON"},
        BadScene{"NumberOverflow",
                 R"({"objects": [{"name": "A", "transform": {"scale": [1e400, 1, 1]}}]})", "",
                 "expected valid JSON, found number overflow parsing '1e400'"}),
    testing_support::CaseName{});

// The brackets balance, so the text is well formed and only its depth of 300, above the limit of
// 256, earns this message. A bare array would be refused as a scene anyway, which is why the
// wording is checked and not just the failure.
TEST(SceneLoader, RefusesNestingDeeperThanTheLimitWithoutParsingIt) {
    SceneLoad s;
    const std::string deep = std::string(300, '[') + std::string(300, ']');
    EXPECT_FALSE(s.load(deep));
    EXPECT_NE(s.diags.to_string().find("expected nesting at most 256 deep"), std::string::npos);
}

// The five are the string for speed, the fraction for count, the missing object Z, the unknown
// type Nope and the misspelt key on B. A bad field must not stop the reading of its siblings or of
// later objects, nor keep references from being resolved.
TEST(SceneLoader, ReportsEveryProblemNotJustTheFirst) {
    SceneLoad s;
    EXPECT_FALSE(s.load(R"({"objects": [
      {"name": "A", "components": [{"type": "Probe", "fields": {"speed": "x", "count": 1.5, "target": {"object": "Z"}}},
                                   {"type": "Nope"}]},
      {"name": "B", "actve": true}]})"));
    EXPECT_EQ(s.diags.size(), 5u) << s.diags.to_string();
}

}  // namespace

namespace {

// 20 000 roots and one Probe whose `targets` name the last of them 20 000
// times (or a missing one): resolving must not scan the siblings for each.
std::string many_references(const std::string& target) {
    // Used for the roots and for the references, so scanning the siblings for each reference would
    // cost up to 20 000 × 20 000 = 400 million name comparisons.
    constexpr int kObjects = 20000;
    std::string text = R"({"objects": [)";
    // The roots are n0 to n19999. Each one ends in a comma, which is valid because A always
    // follows.
    for (int i = 0; i < kObjects; ++i)
        text += R"({"name": "n)" + std::to_string(i) + R"("}, )";
    text += R"({"name": "A", "components": [{"type": "Probe", "fields": {"targets": [)";
    // Here the list is the last thing in its array, so the separator goes before each entry except
    // the first.
    for (int i = 0; i < kObjects; ++i)
        text += std::string(i ? ", " : "") + R"({"object": ")" + target + R"("})";
    // Closes, from the inside out, the targets, the fields, the Probe, the components, A, the
    // objects and the scene.
    return text + "]}}]}]}";
}

TEST(SceneLoader, ResolvesManyReferencesAmongManyObjectsQuickly) {
    // "n19999" is the last numbered root, the worst case for a scan from the front; "n20000" is
    // one past it and does not exist, so a scan would have to go through all the siblings.
    for (const char* target : {"n19999", "n20000"}) {
        SceneLoad s;
        // Built before the clock starts, so that only the load is timed.
        const std::string text = many_references(target);
        const auto start = std::chrono::steady_clock::now();
        // Kept and checked after the time is taken, since the two targets expect opposite results.
        const bool ok = s.load(text);
        const auto seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start);
        // Far above the linear cost even with sanitizers; far below the quadratic one.
        EXPECT_LT(seconds.count(), 20.0) << target;
        // The conversion to std::string compares the text; two const char* would compare
        // addresses.
        if (target == std::string("n19999")) {
            ASSERT_TRUE(ok) << s.diags.to_string();
            EXPECT_EQ(s.component<Probe>("A").targets.back().get(), &s.at("n19999"));
        } else {
            EXPECT_FALSE(ok);
            // One missing object, one message, however many refer to it.
            EXPECT_EQ(s.diags.total(), 1u);
            EXPECT_EQ(s.diags.items().front().message,
                      "expected an object at \"n20000\", found no object \"n20000\" at the scene "
                      "root, and 19999 references to it");
        }
    }
}

TEST(SceneLoader, AuthoredControlCharactersCannotForgeOrColourOutput) {
    SceneLoad s;
    // The escapes stand in a raw string, so it is the JSON parser that turns them into real
    // control characters. The key then holds a line break followed by text shaped like a
    // diagnostic, and the path holds a carriage return, a colour sequence and U+009B.
    EXPECT_FALSE(s.load(
        R"({"objects": [{"name": "A", "x\nscenes/a.json: /objects/0: injected": 1,
                         "components": [{"type": "Probe", "fields": {"target": {"object": "q\r\u001b[31mred\u007f\u009b"}}}]}]})"));
    const std::string out = s.diags.to_string();
    ASSERT_EQ(s.diags.size(), 2u) << out;
    // One line end for each of the two diagnostics; the line break inside the key must not add a
    // third.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2);
    EXPECT_EQ(out.find_first_of("\r\x1b\x7f"), std::string::npos) << out;
    // Two escapings meet here: a slash within a key becomes ~1, as JSON Pointer requires, and the
    // line break is shown as a backslash and an n.
    EXPECT_EQ(s.diags.items()[0].pointer, "/objects/0/x\\nscenes~1a.json: ~1objects~10: injected");
    // U+009B is a control character above ASCII, so a check of single bytes below 0x20 would miss
    // it.
    EXPECT_NE(s.diags.items()[1].message.find("\"q\\r\\u001b[31mred\\u007f\\u009b\""),
              std::string::npos)
        << out;
}

TEST(Diagnostics, PrintableEscapesControlsAndStrayBytesOnly) {
    const std::pair<std::string, std::string> cases[] = {
        {"plain: Переместил", "plain: Переместил"},
        {"a\nb\tc\rd", "a\\nb\\tc\\rd"},
        {"\x1b[31m\x7f", "\\u001b[31m\\u007f"},
        {"\xc2\x9b"
         "2J",
         "\\u009b2J"},
        {"bad \xff\xc3", "bad \\xff\\xc3"},
        {std::string("nul\0", 4), "nul\\u0000"},
    };
    for (const auto& [text, shown] : cases)
        EXPECT_EQ(scenefile::printable(text), shown) << text;
}

// A repeated key is refused instead of one value silently winning. The pointer names the key
// inside its object, and format() joins file, pointer and message with colons.
TEST(SceneLoader, ReportsARepeatedKeyWhereItIs) {
    SceneLoad s;
    EXPECT_FALSE(s.load(R"({"objects": [{"name": "A", "name": "B"}]})"));
    ASSERT_EQ(s.diags.size(), 1u);
    EXPECT_EQ(s.diags.items()[0].format(),
              "scene.json: /objects/0/name: expected each key once in an object, found \"name\" "
              "twice");
}

}  // namespace
