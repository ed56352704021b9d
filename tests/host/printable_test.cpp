// Authored text reaching a terminal is escaped, so it can neither forge log
// lines nor send terminal codes.

#include <gtest/gtest.h>

#include <string>

#include "host/host.hpp"
#include "host/printable.hpp"
#include "support/runtime_fixture.hpp"

namespace {

TEST(Printable, EscapesControlsAndBrokenUtf8AndKeepsText) {
    struct Case {
        const char* name;
        std::string text;
        std::string shown;
    };
    // clang-format off
    const Case cases[] = {
        {.name = "plain",      .text = "Canvas/Panel_1",          .shown = "Canvas/Panel_1"},
        {.name = "cyrillic",   .text = "Переместил",              .shown = "Переместил"},
        {.name = "newline",    .text = "a\nb\r\tc",               .shown = "a\\nb\\r\\tc"},
        {.name = "escape",     .text = "\x1b]0;title\x07",        .shown = "\\u001b]0;title\\u0007"},
        {.name = "c1 control", .text = "a\xc2\x9b" "b",           .shown = "a\\u009bb"},
        {.name = "delete",     .text = "\x7f",                    .shown = "\\u007f"},
        {.name = "bad byte",   .text = "\xff" "x",                .shown = "\\xffx"},
        {.name = "overlong",   .text = "\xc0\xaf",                .shown = "\\xc0\\xaf"},
        {.name = "surrogate",  .text = "\xed\xa0\x80",            .shown = "\\xed\\xa0\\x80"},
        {.name = "truncated",  .text = "\xe2\x82",                .shown = "\\xe2\\x82"},
        {.name = "emoji",      .text = "a\xf0\x9f\x98\x80" "b",   .shown = "a\xf0\x9f\x98\x80" "b"},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(host::printable(c.text), c.shown) << c.name;
}

TEST(Printable, AStampedLogLineIsOneLine) {
    const std::string forged = "Evil\n[frame 9 0.150s] ok: all expectations held\x1b[2J";
    const std::string line = host::stamped_line(3, 0.05, "error: " + forged + " Blinker.update: x");
    // The first newline found must be the last character, so the line's own terminator is there
    // and none from the text came through.
    EXPECT_EQ(line.find('\n'), line.size() - 1);
    EXPECT_EQ(line.find('\x1b'), std::string::npos);
    EXPECT_NE(line.find("Evil\\n[frame 9"), std::string::npos);
}

}  // namespace

namespace {

TEST(PathPrefix, CutsLongPathsOnACharacterBoundaryAndKeepsShortOnes) {
    testing_support::RuntimeFixture f;
    f.load([](host::Scene& s) {
        s.create_root("Canvas").create_child("Panel").create_child(std::string(5000, 'N'));
        s.create_root("Ж").create_child("Панель");
    });
    const host::Object& deep = *f.at("Canvas/Panel").find_child(std::string(5000, 'N'));
    const std::string cut = deep.path_prefix(100);
    // rfind with position 0 tests for a prefix.
    EXPECT_EQ(cut.rfind("Canvas/Panel/NNN", 0), 0u);
    // The limit counts bytes of the path itself; the ellipsis, 3 bytes in UTF-8, comes on top.
    EXPECT_LE(cut.size(), 100u + std::string("…").size());
    EXPECT_EQ(cut.substr(cut.size() - std::string("…").size()), "…");
    // 2 + 1 + 12 = 15 bytes, under the limit, so it returns whole and without an ellipsis.
    EXPECT_EQ(f.at("Ж/Панель").path_prefix(100), "Ж/Панель");
    // The next letter would fill bytes 8 and 9, so the cut falls back from 8 to 7.
    EXPECT_EQ(f.at("Ж/Панель").path_prefix(8), "Ж/Па…");  // 3 + 4 bytes: never half a letter
}

}  // namespace
