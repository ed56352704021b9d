/*
 * Checks the parser that turns session script text into commands and a list of errors, each with
 * its line number. One test reads a script that uses each command once or more and looks at the
 * fields it fills; the table then gives one faulty script per rule, and the last test shows that
 * parsing goes on after an error. No component registry is involved, so type and field names are
 * only split here and not looked up.
 */
#include <gtest/gtest.h>

#include "app/session_script.hpp"

namespace {

using app::CommandKind;
using app::parse_session_script;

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
    // The indexed checks below rely on a clean parse, so the test stops here and prints the first
    // error.
    ASSERT_TRUE(parsed.errors.empty())
        << parsed.errors.front().line << ": " << parsed.errors.front().message;
    const app::SessionScript& s = parsed.script;
    EXPECT_EQ(s.fps, 30);
    EXPECT_EQ(s.seed, 7u);
    EXPECT_EQ(s.end, 4.0);
    // Only "at" lines become commands; fps, seed and end are stored in the script itself.
    ASSERT_EQ(s.commands.size(), 14u);
    const auto& c = s.commands;
    // Comments and blank lines count: the first command comes after a comment, fps, seed and an
    // empty line.
    EXPECT_EQ(c[0].line, 5);
    EXPECT_EQ(c[0].path, "Canvas/Menu Panel/Skip");
    EXPECT_EQ(c[2].kind, CommandKind::Lost);
    EXPECT_TRUE(c[3].down);
    EXPECT_EQ(c[4].kind, CommandKind::Drag);
    // Written as 1e0 in the script, so exponent notation is accepted for times.
    EXPECT_EQ(c[4].time, 1.0);
    EXPECT_EQ(c[4].dx, -3.0f);
    EXPECT_EQ(c[4].dy, 40.5f);
    EXPECT_EQ(c[4].frames, 10);
    // `Canvas/Logo#Image.color` is split at the "#" and the dot into path, type and field.
    EXPECT_EQ(c[7].path, "Canvas/Logo");
    EXPECT_EQ(c[7].type, "Image");
    EXPECT_EQ(c[7].field, "color");
    // Compared as JSON, so spacing does not matter, and the trailing "# colour" must have been
    // removed before the value was read.
    EXPECT_EQ(c[7].value, scenefile::Json::parse("[1, 0.5, 0, 1]"));
    // Inside quotes a "#" belongs to the text; a parser that cut comments first would leave an
    // unclosed string.
    EXPECT_EQ(c[8].value, "# not a comment");
    // The escaped quotes arrive without their backslashes, and the Cyrillic letters pass through
    // unchanged.
    EXPECT_EQ(c[9].text, "Переместил \"quoted\"");
    EXPECT_EQ(c[9].count, 5);
    // This is `expect scene 1`: the scene number is kept in `count`.
    EXPECT_EQ(c[11].count, 1);
    EXPECT_EQ(c[12].kind, CommandKind::ExpectEnabled);
    EXPECT_EQ(c[12].path, "ARCamera");
    EXPECT_EQ(c[12].type, "TrackingBehaviour");
    EXPECT_EQ(c[13].kind, CommandKind::ExpectDisabled);
    // The quotes are needed for the space in the path, and the "#" inside them still separates
    // path and type.
    EXPECT_EQ(c[13].path, "AR Camera");
    // The end line wins over the last command, which is due at 3.
    EXPECT_EQ(s.last_time(), 4.0);
}

struct BadLine {
    const char* script;
    int line;
    // Only a part of the expected message, so the wording around it may change without touching
    // the table.
    const char* message;
};

class SessionScriptRefuses : public ::testing::TestWithParam<BadLine> {};

TEST_P(SessionScriptRefuses, NamingTheLine) {
    const auto parsed = parse_session_script(GetParam().script);
    ASSERT_FALSE(parsed.errors.empty());
    // Looks at the first error only; a faulty line may cause more.
    EXPECT_EQ(parsed.errors.front().line, GetParam().line);
    EXPECT_NE(parsed.errors.front().message.find(GetParam().message), std::string::npos)
        << parsed.errors.front().message;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, SessionScriptRefuses,
    ::testing::Values(
        BadLine{"at 1 click A\nat 0.5 click B\n", 2,
                "times must not go backwards: 0.5 comes after 1"},
        BadLine{"at 2 click A\nend 1\n", 2, "times must not go backwards"},
        BadLine{"end 1\nat 2 click A\n", 2, "nothing may follow \"end\""},
        BadLine{"at 1 click A\nfps 30\n", 2, "\"fps\" must come before the first \"at\""},
        BadLine{"fps 0\n", 1, "from 1 to 1000"}, BadLine{"fps 60.5\n", 1, "a whole number"},
        BadLine{"seed -1\n", 1, "a whole number seed"},
        BadLine{"\n\nwait 3\n", 3, "expected \"fps\", \"seed\", \"at\" or \"end\", found \"wait\""},
        BadLine{"at -1 click A\n", 1, "expected a time in seconds"},
        BadLine{"at nan click A\n", 1, "expected a time in seconds"},
        BadLine{"at 1e9 click A\n", 1, "expected a time in seconds from 0 to 100000"},
        BadLine{"at 1 tap A\n", 1,
                "expected click, found, lost, key, drag or expect, found \"tap\""},
        BadLine{"at 1\n", 1, "expected \"at T COMMAND ...\""},
        BadLine{"at 1 click A B\n", 1, "expected \"at T click PATH\""},
        BadLine{"at 1 key space pressed\n", 1, "expected \"down\" or \"up\""},
        BadLine{"at 1 drag A 0 40 frames 0\n", 1, "expected a frame count from 1"},
        BadLine{"at 1 drag A 0 inf frames 2\n", 1, "finite pixel distances"},
        BadLine{"at 1 drag A 0 40 steps 2\n", 1, "expected \"at T drag PATH DX DY frames N\""},
        BadLine{"at 1 expect field A#Image == 1\n", 1, "expected PATH#Type.field"},
        BadLine{"at 1 expect field A#Image.color = 1\n", 1,
                "expected \"at T expect field PATH#Type.field == VALUE\""},
        BadLine{"at 1 expect field A#Image.color == [1,\n", 1,
                "expected a JSON value after \"==\""},
        BadLine{"at 1 expect log \"x\" count -1\n", 1, "a count of at least 0"},
        BadLine{"at 1 expect log \"unclosed count 1\n", 1, "a quote is not closed"},
        BadLine{"at 1 expect log \"a\\n\" count 1\n", 1, "only \\\" and \\\\ escapes"},
        BadLine{"at 1 expect visible A\n", 1,
                "expected active, inactive, enabled, disabled, field, log, url or scene"},
        BadLine{"at 1 expect enabled ARCamera\n", 1, "expected PATH#Type"},
        BadLine{"at 1 click \xc3\x28\n", 1, "expected UTF-8 text"}));

TEST(SessionScript, ReportsEveryBadLine) {
    const auto parsed = parse_session_script("fps 0\nat 1 click A\nat 1 tap B\nat x click C\n");
    ASSERT_EQ(parsed.errors.size(), 3u);
    EXPECT_EQ(parsed.errors[0].line, 1);
    EXPECT_EQ(parsed.errors[1].line, 3);
    EXPECT_EQ(parsed.errors[2].line, 4);
}

}  // namespace
