// Content files are parsed fast and, when that parser refuses a text, again
// by the one that explains: every text must come out as the explaining
// parser alone would have it, refused with the same diagnostics or read
// with the same values.

#include <gtest/gtest.h>

#include <string>

#include "scenefile/json_text.hpp"
#include "scenefile/json_values.hpp"
#include "scenefile/probe.hpp"
#include "support/case_name.hpp"

namespace {

// Wraps the number 1 in depth containers: nested(2, "[", "]") gives [[1]]. The cases use it on
// both sides of the depth limit, where 256 levels load and 257 are refused.
std::string nested(int depth, const char* open, const char* close) {
    std::string s;
    for (int i = 0; i < depth; ++i)
        s += open;
    s += "1";
    for (int i = 0; i < depth; ++i)
        s += close;
    return s;
}

// The text is a std::string and not a C string because one case has a NUL in the middle, which
// would end a C string early. That case passes its length of 7 for the same reason.
struct TextCase {
    const char* name;
    std::string text;
    bool loads;
};

class BothParsers : public ::testing::TestWithParam<TextCase> {};

// Runs one text through both parsers and compares all they give back: whether it loads, the
// diagnostics and the values.
TEST_P(BothParsers, RefuseAlikeAndReadTheSameValues) {
    const TextCase& c = GetParam();
    // Each parser gets its own list, so that the two can be compared afterwards. The file name
    // passed in is the same for both, so it cannot cause a difference.
    scenefile::Diagnostics fast, explained;
    const auto doc = scenefile::parse_json_document(c.text, "f.json", fast);
    const auto json = scenefile::parse_json_text(c.text, "f.json", explained);
    // Fixes the expected result as well. Without it, two parsers that wrongly agreed on a text
    // would pass.
    EXPECT_EQ(doc.has_value(), c.loads);
    // Has to stop the test on a mismatch, because the value check below reads from json after
    // testing only doc.
    ASSERT_EQ(doc.has_value(), json.has_value());
    EXPECT_EQ(fast.to_string(), explained.to_string());
    if (doc) {
        // Both sides are compared as dumped text. A 7 held as signed by one and unsigned by the
        // other therefore matches, while 1 and 1.0 differ.
        EXPECT_TRUE(scenefile_testing::same_values(doc->root(), *json)) << json->dump();
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, BothParsers, ::testing::Values(
    TextCase{.name = "Numbers", .text = R"([0, -0, 7, -7, 1.5, 1e2, 1E-400, 9223372036854775807, -9223372036854775808, 18446744073709551615])", .loads = true},
    TextCase{.name = "IntegersBeyond64Bits", .text = R"([123456789012345678901234567890, -9223372036854775809])", .loads = true},
    TextCase{.name = "Strings", .text = R"(["a\"b\\c\/d\n", "\u00e9\ud83d\ude00", "nul\u0000inside", "Переместил"])", .loads = true},
    TextCase{.name = "KeysOutOfOrder", .text = R"({"z": 1, "a": {"y": [], "b": {}}, "": null})", .loads = true},
    TextCase{.name = "AByteOrderMark", .text = "\xEF\xBB\xBF{\"a\": true}", .loads = true},
    TextCase{.name = "ARootScalar", .text = " \"alone\" ", .loads = true},
    TextCase{.name = "NestedAsDeepAsAllowed", .text = nested(256, "{\"a\":", "}"), .loads = true},
    TextCase{.name = "ArraysTooDeep", .text = nested(257, "[", "]"), .loads = false},
    TextCase{.name = "ObjectsTooDeep", .text = nested(257, "{\"a\":", "}"), .loads = false},
    TextCase{.name = "FarTooDeep", .text = nested(5000, "[", "]"), .loads = false},
    TextCase{.name = "ARepeatedKey", .text = R"({"objects": [{"name": "A", "name": "B"}]})", .loads = false},
    TextCase{.name = "ARepeatedKeySpeltTwoWays", .text = R"({"a": 1, "\u0061": 2})", .loads = false},
    TextCase{.name = "RepeatsInManyKeys", .text = R"({"k0":0,"k1":1,"k2":2,"k3":3,"k4":4,"k5":5,"k6":6,"k7":7,"k8":8,"k3":9})", .loads = false},
    TextCase{.name = "RepeatsNestedAndLater", .text = R"({"a": {"x": 1, "x": 2}, "b": 1, "b": 2})", .loads = false},
    TextCase{.name = "ARepeatInADeepText", .text = "[" + nested(200, "[", "]") + R"(, {"k": 1, "k": 2}])", .loads = false},
    TextCase{.name = "Empty", .text = "", .loads = false},
    TextCase{.name = "OnlySpace", .text = " \n\t", .loads = false},
    TextCase{.name = "TrailingText", .text = "{} x", .loads = false},
    TextCase{.name = "TwoValues", .text = "{} {}", .loads = false},
    TextCase{.name = "ATrailingComma", .text = "[1,]", .loads = false},
    TextCase{.name = "AMissingBrace", .text = R"({"objects": [)", .loads = false},
    TextCase{.name = "ALeadingZero", .text = "[01]", .loads = false},
    TextCase{.name = "AnInfiniteNumber", .text = "[1e400]", .loads = false},
    TextCase{.name = "ALoneSurrogate", .text = R"(["\ud800"])", .loads = false},
    TextCase{.name = "ALoneLowSurrogate", .text = R"(["\udc00"])", .loads = false},
    TextCase{.name = "AControlCharacter", .text = "[\"a\tb\"]", .loads = false},
    TextCase{.name = "InvalidUtf8", .text = "[\"\xC3\x28\"]", .loads = false},
    TextCase{.name = "AnOverlongSequence", .text = "[\"\xC0\xAF\"]", .loads = false},
    TextCase{.name = "AnEncodedSurrogate", .text = "[\"\xED\xA0\x80\"]", .loads = false},
    TextCase{.name = "NulOutsideStrings", .text = std::string("[1,\0 2]", 7), .loads = false}),
    testing_support::CaseName{});
// clang-format on

// Reports list an object's keys in key order, whatever the file's order.
TEST(JsonView, ReportsUnknownKeysInKeyOrderAndEscapesThemInPointers) {
    // Uses the whole loader and not the parser alone, because unknown keys are only found when the
    // scene is read. The three keys stand in the text in an order that is not sorted.
    probe::SceneLoad s;
    EXPECT_FALSE(s.load(R"({"objects": [{"name": "A", "zeta": 1, "a/b~c": 2, "beta": 3}]})"));
    std::string pointers;
    // Joins the pointers into one string, so a single comparison checks their number, order and
    // spelling. Each one is followed by a space, the last one too.
    for (const scenefile::Diagnostic& d : s.diags.items())
        pointers += d.pointer + " ";
    // In a JSON pointer "~" is written ~0 and "/" is written ~1, so the key a/b~c becomes a~1b~0c.
    // Without that its slash would read as one more level.
    EXPECT_EQ(pointers, "/objects/0/a~1b~0c /objects/0/beta /objects/0/zeta ");
}

// Optional keys depend on this difference: a key written as null is present, while one left out is
// not.
TEST(JsonView, AMemberThatIsNotThereIsAbsentNotNull) {
    scenefile::Diagnostics diags;
    const auto doc = scenefile::parse_json_document(R"({"a": null, "b": [1, 2]})", "f.json", diags);
    ASSERT_TRUE(doc);
    const scenefile::JsonView root = doc->root();
    EXPECT_TRUE(root.find("a").present());
    EXPECT_TRUE(root.find("a").is_null());
    EXPECT_FALSE(root.find("c").present());
    // Looking up a key in an array gives an absent view and not a failure, so lookups can be
    // chained without testing each step.
    EXPECT_FALSE(root.find("b").find("x").present());  // not an object
    EXPECT_EQ(root.find("b").at(1).int64(), 2);
    // The list has two entries, so 1 is the last index and 2 is just past the end. That too is
    // absent and not an error.
    EXPECT_FALSE(root.find("b").at(2).present());
}

}  // namespace
