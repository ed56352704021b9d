/*
 * Checks how a JSON pointer becomes a line and column, and how diagnostics are printed with such
 * positions. The pointer tests pass the shared kText through locate_pointers and then position_of.
 * The report tests give format_report the diagnostics and a map from file name to text, and
 * compare the printed lines. Positions come from the texts in that map, so they have to match what
 * was parsed.
 */
#include "scenefile/source_positions.hpp"

#include <gtest/gtest.h>

#include "scenefile/json_text.hpp"
#include "scenefile/probe.hpp"
#include "support/case_name.hpp"

namespace {

// Line 2 starts with a tab and Cyrillic text, so bytes and characters differ.
constexpr const char* kText =
    "{\"objects\": [\n"
    "\t{\"name\": \"Переместил\", \"a~b/c\": 1, \"k\\u0041\": [10,  \"x\"]},\n"
    "  {\"name\": \"B\", \"name\": \"C\"}\n"
    "]}";

struct PointerCase {
    const char* name;
    const char* pointer;
    // Both count from 1. A tab is one column and a Cyrillic letter is one, though it takes two
    // bytes in UTF-8: "a~b/c" is at column 25, where counting bytes would give 35.
    std::size_t line, column;
};

class PointerPosition : public ::testing::TestWithParam<PointerCase> {};

TEST_P(PointerPosition, IsTheMembersKeyOrTheElementCountingCharacters) {
    const PointerCase& c = GetParam();
    const auto found = scenefile::locate_pointers(kText, {c.pointer});
    // Stops the test here, because at() below would throw for a missing key.
    ASSERT_TRUE(found.contains(c.pointer)) << c.pointer;
    const scenefile::TextPosition p = scenefile::position_of(kText, found.at(c.pointer));
    EXPECT_EQ(p.line, c.line) << c.pointer;
    EXPECT_EQ(p.column, c.column) << c.pointer;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, PointerPosition, ::testing::Values(
    PointerCase{.name = "Root", .pointer = "", .line = 1, .column = 1},
    PointerCase{.name = "Member", .pointer = "/objects", .line = 1, .column = 2},
    PointerCase{.name = "Element", .pointer = "/objects/0", .line = 2, .column = 2},
    PointerCase{.name = "AfterATab", .pointer = "/objects/0/name", .line = 2, .column = 3},
    PointerCase{.name = "EscapedInThePointer", .pointer = "/objects/0/a~0b~1c", .line = 2, .column = 25},  // escaped in the pointer
    PointerCase{.name = "EscapedInTheText", .pointer = "/objects/0/kA", .line = 2, .column = 37},       // escaped in the text
    PointerCase{.name = "AfterCyrillic", .pointer = "/objects/0/kA/1", .line = 2, .column = 54},
    PointerCase{.name = "RepeatedKey", .pointer = "/objects/1/name", .line = 3, .column = 17}),   // a repeat: where it repeats
    testing_support::CaseName{});
// clang-format on

TEST(PointerPosition, APointerThatIsNotThereIsLeftOut) {
    // One pointer names an absent member, the other an index past the two elements.
    EXPECT_TRUE(scenefile::locate_pointers(kText, {"/objects/0/none", "/objects/7"}).empty());
}

TEST(Report, PrintsPositionsSeverityObjectPointerAndANotePerPrefabInstance) {
    probe::SceneLoad s;
    ASSERT_TRUE(s.prefab("prefabs/a.json",
                         "{\"objects\": [{\"name\": \"A\",\n"
                         "  \"components\": [{\"type\": \"Nope\"}]}]}"));
    const std::string scene =
        "{\"objects\": [{\"name\": \"Root\", \"children\": [\n"
        "    {\"prefab\": \"prefabs/a.json\", \"name\": \"Top\"}]}]}";
    // The load fails on the unregistered type "Nope" and leaves its error in s.diags; the warning
    // is added afterwards, so it is expected last in the report.
    EXPECT_FALSE(s.load(scene));
    scenefile::Diagnostic warning;
    warning.file = "scene.json";
    warning.pointer = "/objects/0/name";
    warning.severity = scenefile::Severity::Warning;
    warning.message = "w";
    s.diags.add(warning);
    // Has to equal the text given to s.prefab above, since 2:19 is found by locating the "type"
    // key in this copy.
    const std::string prefab_text =
        "{\"objects\": [{\"name\": \"A\",\n"
        "  \"components\": [{\"type\": \"Nope\"}]}]}";
    const scenefile::SourceTexts texts{{"scene.json", scene}, {"prefabs/a.json", prefab_text}};
    EXPECT_EQ(scenefile::format_report(s.diags, texts),
              "prefabs/a.json:2:19: error: Root/Top: /objects/0/components/0/type: expected a "
              "registered component type, found \"Nope\"\n"
              "scene.json:2:5: note: Root/Top: /objects/0/children/0: instance of "
              "prefabs/a.json\n"
              "scene.json:1:15: warning: /objects/0/name: w\n");
}

TEST(Report, AParseErrorIsPlacedAtItsByteAndAFileWithoutTextHasNoPosition) {
    const std::string text = "{\"objects\": [\n  {\"name\": }]}";
    scenefile::Diagnostics diags;
    EXPECT_FALSE(scenefile::parse_json_text(text, "scene.json", diags));
    // "textures" has no entry in the map passed below, so its line carries no numbers; the empty
    // pointer prints as "/".
    diags.add("textures", "", "expected a folder");
    const std::string report = scenefile::format_report(diags, {{"scene.json", text}});
    // Compares only up to the first space, which leaves the parser's own message wording free to
    // vary.
    EXPECT_EQ(report.substr(0, report.find(' ')), "scene.json:2:12:") << report;
    EXPECT_NE(report.find("\ntextures: error: /: expected a folder\n"), std::string::npos)
        << report;
}

}  // namespace
