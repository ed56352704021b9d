/*
 * Feeds script text to the parser and checks both halves of what it returns: the settings and
 * commands of a good script, and the numbered messages for a bad one. No scene, runtime or
 * registry takes part, so the object paths and type names in the texts need not exist. Refusals
 * are tables of named rows, most of them matched on a piece of the message, so a change of wording
 * in the parser may need the same change here. The number cases also call the fps and seed
 * functions directly and compare their messages with those of the script lines.
 */
#include <gtest/gtest.h>

#include "app/session/session_script.hpp"
#include "support/case_name.hpp"

namespace {

using app::parse_session_script;

// One script mixes settings, comments, quoted words and many kinds of command, then the parsed
// commands are read back by index. Adding or moving an "at" line shifts the indices below it.
TEST(SessionScript, ParsesEveryCommandWithItsArguments) {
    const auto parsed = parse_session_script(R"(# a comment
fps 30
seed 7

at 0 click "Canvas/Menu Panel/Skip"   # trailing comment
at 0.5 found Target_A
at 0.5 lost Target_A
at 1 key space down
at 1e0 drag Machine/Handle -3 40.5 frames 10
at 2 expect active Target_A/Content
at 2 expect inactive Canvas
at 2 expect field Canvas/Logo#Image.color == [1, 0.5, 0, 1]  # colour
at 2 expect field A#Text.text == "# not a comment"
at 3 expect log "Переместил \"quoted\"" count 5
at 3 expect url "https://example.com/terms"
at 3 expect scene 1
at 3 expect enabled ARCamera#TrackingBehaviour
at 3 expect disabled "AR Camera#CameraGlitch"
end 4
)");
    // The streamed front() is evaluated only if the assertion fails, which is just when there is
    // an error to print.
    ASSERT_TRUE(parsed.errors.empty())
        << parsed.errors.front().line << ": " << parsed.errors.front().message;
    const app::SessionScript& s = parsed.script;
    EXPECT_EQ(s.fps, 30);
    EXPECT_EQ(s.seed, 7u);
    EXPECT_EQ(s.end, 4.0);
    // The fourteen "at" lines; fps, seed and end are stored as settings and not as commands. This
    // is an ASSERT because the indexing below relies on it.
    ASSERT_EQ(s.commands.size(), 14u);
    const auto& c = s.commands;
    EXPECT_EQ(c[0].line, 5);
    // std::get throws if the command was parsed as another kind, and GoogleTest reports that as a
    // failure of the test.
    EXPECT_EQ(std::get<app::Click>(c[0].verb).path, "Canvas/Menu Panel/Skip");
    // "found" and "lost" give the same type and differ in this flag; c[2] is the "lost" line.
    EXPECT_FALSE(std::get<app::View>(c[2].verb).in_view);
    EXPECT_TRUE(std::get<app::Key>(c[3].verb).down);
    const auto& drag = std::get<app::Drag>(c[4].verb);
    // Written as 1e0: a time may have an exponent, which fps and seed refuse.
    EXPECT_EQ(c[4].due.time, 1.0);
    EXPECT_EQ(drag.dx, -3.0f);
    EXPECT_EQ(drag.dy, 40.5f);
    EXPECT_EQ(drag.frames, 10);
    const auto& colour = std::get<app::ExpectValue>(c[7].verb);
    const auto& colour_field = std::get<app::FieldSubject>(colour.subject);
    // Canvas/Logo#Image.color splits at "#" into the path and the rest, and the rest at "." into
    // type and field.
    EXPECT_EQ(colour_field.target.path, "Canvas/Logo");
    EXPECT_EQ(colour_field.target.type, "Image");
    EXPECT_EQ(colour_field.field, "color");
    // Compared as JSON, so spacing does not matter, and the comment after the array is no part of
    // the value.
    EXPECT_EQ(colour.value, scenefile::Json::parse("[1, 0.5, 0, 1]"));
    // Inside quotes a "#" is text and does not start a comment.
    EXPECT_EQ(std::get<app::ExpectValue>(c[8].verb).value, "# not a comment");
    // The quotes around the text are gone and each \" has become a plain quote.
    EXPECT_EQ(std::get<app::ExpectLog>(c[9].verb).text, "Переместил \"quoted\"");
    EXPECT_EQ(std::get<app::ExpectLog>(c[9].verb).count, 5);
    EXPECT_EQ(std::get<app::ExpectScene>(c[11].verb).index, 1);
    const auto& enabled = std::get<app::ExpectEnabled>(c[12].verb);
    EXPECT_TRUE(enabled.enabled);
    EXPECT_EQ(enabled.target.path, "ARCamera");
    EXPECT_EQ(enabled.target.type, "TrackingBehaviour");
    // Here the quotes enclose path and type together, because of the space, and the "#" inside
    // them still separates the two.
    const auto& disabled = std::get<app::ExpectEnabled>(c[13].verb);
    EXPECT_FALSE(disabled.enabled);
    EXPECT_EQ(disabled.target.path, "AR Camera");
    // The last command is at 3, so the 4 comes from the "end" line.
    EXPECT_EQ(s.last_time(), 4.0);
}

// One refused script. The line counts from 1, and the message need only be a piece of the real
// one.
struct BadLine {
    const char* name;
    const char* script;
    int line;
    const char* message;
};

class SessionScriptRefuses : public ::testing::TestWithParam<BadLine> {};

TEST_P(SessionScriptRefuses, NamingTheLine) {
    const auto parsed = parse_session_script(GetParam().script);
    // Must stop here on an empty list, since front() below would be undefined. Only the first
    // error is compared; a row may cause more.
    ASSERT_FALSE(parsed.errors.empty());
    EXPECT_EQ(parsed.errors.front().line, GetParam().line);
    EXPECT_NE(parsed.errors.front().message.find(GetParam().message), std::string::npos)
        << parsed.errors.front().message;
}

// Blank lines count towards the expected number: UnknownDirective has two before its text and
// expects 3. The UnknownCommand and UnknownExpectation rows spell out the parser's full lists, so
// a new command or expectation must be added there. In NotUtf8, the byte c3 opens a two-byte
// sequence that 28 cannot continue.
INSTANTIATE_TEST_SUITE_P(
    Lines, SessionScriptRefuses,
    ::testing::Values(
        BadLine{"TimeGoesBack", "at 1 click A\nat 0.5 click B\n", 2,
                "times must not go backwards: 0.5 comes after 1"},
        BadLine{"EndBeforeLastTime", "at 2 click A\nend 1\n", 2, "times must not go backwards"},
        BadLine{"LineAfterEnd", "end 1\nat 2 click A\n", 2, "nothing may follow \"end\""},
        BadLine{"FpsAfterAt", "at 1 click A\nfps 30\n", 2,
                "\"fps\" must come before the first \"at\""},
        BadLine{"FpsZero", "fps 0\n", 1, "from 1 to 1000"},
        BadLine{"FpsFraction", "fps 60.5\n", 1, "a whole number"},
        BadLine{"SeedNegative", "seed -1\n", 1, "a whole number seed"},
        BadLine{"UnknownDirective", "\n\nwait 3\n", 3,
                "expected \"fps\", \"seed\", \"at\" or \"end\", found \"wait\""},
        BadLine{"NegativeTime", "at -1 click A\n", 1, "expected a time in seconds"},
        BadLine{"NanTime", "at nan click A\n", 1, "expected a time in seconds"},
        BadLine{"TimePastLimit", "at 1e9 click A\n", 1,
                "expected a time in seconds from 0 to 100000"},
        BadLine{"UnknownCommand", "at 1 tap A\n", 1,
                "expected click, found, lost, key, drag, set, activate, deactivate, enable, "
                "disable, call, timescale, frametime or expect, found \"tap\""},
        BadLine{"AtWithoutCommand", "at 1\n", 1, "expected \"at T COMMAND ...\""},
        BadLine{"ClickWithTwoPaths", "at 1 click A B\n", 1, "expected \"at T click PATH\""},
        BadLine{"KeyUnknownState", "at 1 key space pressed\n", 1, "expected \"down\" or \"up\""},
        BadLine{"KeyUpperCase", "at 1 key SPACE down\n", 1,
                "expected a key name of lower-case letters, digits and \"_\" (\"space\", "
                "\"a\", \"left_shift\"), found \"SPACE\""},
        BadLine{"KeyEmpty", "\nat 1 key \"\" down\n", 2,
                "expected a key name of lower-case letters"},
        BadLine{"KeyWithDash", "at 1 key no-such-key down\n", 1, "found \"no-such-key\""},
        BadLine{"KeyWithSpace", "at 1 key \"left shift\" up\n", 1, "found \"left shift\""},
        BadLine{"KeyNotAscii", "at 1 key Ä down\n", 1, "found \"Ä\""},
        BadLine{"DragZeroFrames", "at 1 drag A 0 40 frames 0\n", 1,
                "expected a frame count from 1"},
        BadLine{"DragInfinite", "at 1 drag A 0 inf frames 2\n", 1, "finite pixel distances"},
        BadLine{"DragWithoutFrames", "at 1 drag A 0 40 steps 2\n", 1,
                "expected \"at T drag PATH DX DY frames N\""},
        BadLine{"FieldWithoutName", "at 1 expect field A#Image == 1\n", 1,
                "expected PATH#Type.field"},
        BadLine{"FieldWithoutDoubleEquals", "at 1 expect field A#Image.color = 1\n", 1,
                "expected \"at T expect field PATH#Type.field == VALUE\""},
        BadLine{"FieldValueCut", "at 1 expect field A#Image.color == [1,\n", 1,
                "expected a JSON value after \"==\""},
        BadLine{"LogCountNegative", "at 1 expect log \"x\" count -1\n", 1, "a count of at least 0"},
        BadLine{"LogQuoteOpen", "at 1 expect log \"unclosed count 1\n", 1, "a quote is not closed"},
        BadLine{"LogUnknownEscape", "at 1 expect log \"a\\n\" count 1\n", 1,
                "only \\\" and \\\\ escapes"},
        BadLine{"UnknownExpectation", "at 1 expect visible A\n", 1,
                "expected active, inactive, self-active, self-inactive, enabled, disabled, field, "
                "transform, material, material-asset, camera, volume, timescale, routines, "
                "material-of, log, log-prefix, url, scene, errors, no-errors, absent or returned"},
        BadLine{"EnabledWithoutType", "at 1 expect enabled ARCamera\n", 1, "expected PATH#Type"},
        BadLine{"NotUtf8", "at 1 click \xc3\x28\n", 1, "expected UTF-8 text"}),
    testing_support::CaseName{});

// Holds std::string where BadLine has const char*, because the TooDeep row builds its value at run
// time.
struct BadValue {
    std::string name;
    std::string value;
    std::string reason;  // text the message contains after the value
};

class ExpectFieldValue : public ::testing::TestWithParam<BadValue> {};

TEST_P(ExpectFieldValue, RefusalSaysWhyTheValueIsNotJson) {
    const auto parsed =
        parse_session_script("at 1 expect field A#Image.color == " + GetParam().value + "\n");
    // Exactly one error: a broken value must not set off further complaints about the same line.
    ASSERT_EQ(parsed.errors.size(), 1u);
    const std::string& message = parsed.errors[0].message;
    // rfind with position 0 looks only at the start, so this tests that the message begins with
    // the text.
    EXPECT_EQ(message.rfind("expected a JSON value after \"==\", found \"", 0), 0u) << message;
    EXPECT_NE(message.find(GetParam().reason), std::string::npos) << message;
}

INSTANTIATE_TEST_SUITE_P(
    Values, ExpectFieldValue,
    ::testing::Values(BadValue{"TooDeep", std::string(300, '[') + std::string(300, ']'),
                               "expected nesting at most 256 deep, found deeper at line 1, "
                               "column 257"},
                      BadValue{"NaN", "NaN",
                               "expected valid JSON, found an error at line 1, column 1"},
                      BadValue{"Overflow", "1e999", "number overflow"},
                      BadValue{"Cut", "[1,",
                               "expected valid JSON, found an error at line 1, column 4: syntax "
                               "error while parsing value - unexpected end of input"},
                      BadValue{"LoneSurrogate", "\"\\ud800\"", "surrogate"}),
    testing_support::CaseName{});

TEST(SessionScript, AcceptsLowerCaseKeyNames) {
    const auto parsed = parse_session_script(
        "at 1 key space down\nat 1 key a up\nat 1 key escape down\nat 1 key left_shift up\n"
        "at 1 key f12 down\nat 1 key \"num_1\" up\n");
    ASSERT_TRUE(parsed.errors.empty()) << parsed.errors.front().message;
    std::vector<std::string> keys;
    for (const auto& c : parsed.script.commands)
        keys.push_back(std::get<app::Key>(c.verb).key);
    // Digits and underscores pass, and a quoted name is stored without its quotes. The order is
    // that of the script.
    EXPECT_EQ(keys,
              (std::vector<std::string>{"space", "a", "escape", "left_shift", "f12", "num_1"}));
}

// --fps and --seed use the same functions, so a table here covers both.
TEST(SessionScript, FpsAndSeedLinesAcceptOnlyPlainDecimalNumbersInRange) {
    // Each text breaks the plain decimal form or the range. The last is 2 to the power 64, one
    // more than the largest 64-bit seed.
    for (const std::string text :
         {"0x10", "1e2", "+5", "-1", "60.0", " 7", "", "18446744073709551616"}) {
        std::string fps_problem, seed_problem;
        EXPECT_FALSE(app::parse_fps(text, fps_problem)) << text;
        EXPECT_FALSE(app::parse_seed(text, seed_problem)) << text;
        EXPECT_EQ(seed_problem,
                  "expected a whole number seed from 0 to 18446744073709551615, "
                  "found \"" +
                      text + "\"");
        // The message from the function must come back unchanged as the error of the script line,
        // so that an option and a script line explain a bad number alike.
        const auto fps_line = parse_session_script("fps " + text + "\n");
        const auto seed_line = parse_session_script("seed " + text + "\n");
        if (text.empty() || text.front() == ' ') continue;  // a line cannot hold these as one word
        ASSERT_EQ(fps_line.errors.size(), 1u) << text;
        EXPECT_EQ(fps_line.errors[0].message, fps_problem);
        ASSERT_EQ(seed_line.errors.size(), 1u) << text;
        EXPECT_EQ(seed_line.errors[0].message, seed_problem);
    }
    // Shared by the four good calls and still empty after them, which shows that success writes no
    // message. The values are the two ends of each range.
    std::string problem;
    EXPECT_EQ(app::parse_fps("1000", problem), 1000);
    EXPECT_EQ(app::parse_fps("1", problem), 1);
    EXPECT_EQ(app::parse_seed("18446744073709551615", problem), 18446744073709551615u);
    EXPECT_EQ(app::parse_seed("0", problem), 0u);
    EXPECT_EQ(problem, "");
}

TEST(SessionScript, ReportsEveryBadLine) {
    const auto parsed = parse_session_script("fps 0\nat 1 click A\nat 1 tap B\nat x click C\n");
    ASSERT_EQ(parsed.errors.size(), 3u);
    EXPECT_EQ(parsed.errors[0].line, 1);
    EXPECT_EQ(parsed.errors[1].line, 3);
    EXPECT_EQ(parsed.errors[2].line, 4);
}

}  // namespace
