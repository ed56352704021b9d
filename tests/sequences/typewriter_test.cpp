/*
 * Checks a component that types growing prefixes of a text into a label, and a second one that
 * restarts such typing every frame. The first fixture builds one writer from a setup struct and
 * samples its label at the end of each frame; the second builds two writers and the restarter that
 * drives them. Prefixes are counted in UTF-16 units while the labels hold UTF-8, so some cases cut
 * inside a character. Besides the label, the scheduler's count of live routines tells when typing
 * has ended.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sequences/text_toggle_fixture.hpp"
#include "sequences/typewriter.hpp"
#include "support/case_name.hpp"

namespace {

using sequences::RefreshMove;
using sequences::TypeText;
using testing_support::TextToggleFixture;

// Whether `s` is well-formed UTF-8 with no encoded surrogate halves.
bool valid_utf8(const std::string& s) {
    for (std::size_t i = 0; i < s.size();) {
        // The cast keeps bytes from 0x80 up positive for the shifts below. For example 0xD0, the
        // first byte of П, shifts to 0x6 and gives length 2, and 0xF0, the first byte of the
        // emoji, shifts to 0x1E and gives 4.
        const auto lead = static_cast<unsigned char>(s[i]);
        const std::size_t len = lead < 0x80           ? 1
                                : (lead >> 5) == 0x6  ? 2
                                : (lead >> 4) == 0xE  ? 3
                                : (lead >> 3) == 0x1E ? 4
                                                      : 0;
        // A continuation byte in lead position matches no pattern and has length 0. The size check
        // must come before the loop, which reads up to s[i + len - 1].
        if (len == 0 || i + len > s.size()) return false;
        for (std::size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        // ED 9F BF is still U+D7FF, but ED A0 80 would be U+D800, the first surrogate, so the
        // second byte decides. A pair cut in half and encoded as it stands is caught here.
        if (len == 3 && lead == 0xED && static_cast<unsigned char>(s[i + 1]) >= 0xA0) return false;
        i += len;
    }
    return true;
}

// own_label puts a Text on the writer's own object, which supplies the text to type; label_set
// fills textUI, the label typed into. The default wait is far shorter than a frame, which gives
// one write per frame.
struct TypewriterSetup {
    bool own_label = true;
    std::string own_text = "Привет";
    bool label_set = true;
    bool active = true;
    float speed_write = 1e-4f;
};

// A content root "Root" holding "Writer" with its label and typewriter.
class Typewriter : public ::testing::Test {
protected:
    // `label` stays null when label_set is false, so texts_through must not be used on such a
    // scene.
    void build(const TypewriterSetup& s) {
        f.load([&](host::Scene& scene) {
            auto& root = scene.create_root("Root", s.active);
            auto& canvas = root.create_child("Canvas");
            canvas.add_component<host::Canvas>();
            auto& holder = canvas.create_child("Writer");
            host::Text* own = nullptr;
            if (s.own_label) {
                own = &holder.add_component<host::Text>();
                own->text = s.own_text;
            }
            writer = &holder.add_component<TypeText>();
            writer->speed_write = s.speed_write;
            if (s.label_set) {
                // Without an own label, type into a separate one.
                label = own != nullptr ? own
                                       : &canvas.create_child("Other").add_component<host::Text>();
                writer->textUI = label;
            }
            f.named(*writer);
        });
    }
    // The label's text at the end of each frame through `last`.
    std::vector<std::string> texts_through(std::uint64_t last) {
        // out.size() doubles as the number of the next frame to run, so entry k belongs to frame k
        // and the result has last + 1 entries. Call it before running any frames, or the early
        // entries would hold a later text.
        std::vector<std::string> out;
        while (out.size() <= last) {
            f.run_through(out.size());
            out.push_back(label->text);
        }
        return out;
    }
    host::Object& root() { return f.at("Root"); }

    TextToggleFixture f;
    TypeText* writer = nullptr;
    host::Text* label = nullptr;
};

struct TypingCase {
    const char* name;
    const char* text;
    std::vector<std::string> shown;    // at the end of frames 0, 1, 2, ...
    std::uint64_t last_routine_frame;  // the routine ends in the frame after
};

class Typing : public Typewriter, public ::testing::WithParamInterface<TypingCase> {};

TEST_P(Typing, OneUnitPerFrameAndNeverHalfACharacter) {
    const TypingCase& c = GetParam();
    build({.own_text = c.text});
    // Goes four frames past the listed ones, where the last text has to stay as it is.
    const auto shown = texts_through(c.shown.size() + 3);
    for (std::size_t k = 0; k < shown.size(); ++k) {
        const std::string& expected = k < c.shown.size() ? c.shown[k] : c.shown.back();
        EXPECT_EQ(shown[k], expected) << "frame " << k;
        EXPECT_TRUE(valid_utf8(shown[k])) << "frame " << k;
    }
    EXPECT_TRUE(f.errors().empty());
}

TEST_P(Typing, EndsOneWaitAfterTheWholeText) {
    const TypingCase& c = GetParam();
    build({.own_text = c.text});
    // The final write is followed by one more wait. Six units are written in frames 0 to 6 and the
    // routine is gone in frame 7; an empty text still takes one write, in frame 0, and ends in
    // frame 1.
    f.run_through(c.last_routine_frame);
    EXPECT_EQ(f.runtime.scheduler().live_count(), 1u);
    f.run_through(c.last_routine_frame + 1);
    EXPECT_EQ(f.runtime.scheduler().live_count(), 0u);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, Typing,
    ::testing::Values(
        TypingCase{.name = "Cyrillic", .text = "Привет",
                   .shown = {"", "П", "Пр", "При", "Прив", "Приве", "Привет"}, .last_routine_frame = 6},
        TypingCase{.name = "Empty", .text = "", .shown = {""}, .last_routine_frame = 0},
        // 4 units, 5 writes: the cut inside the pair leaves the emoji out.
        TypingCase{.name = "OutsideTheBasicPlane", .text = "a😀b",
                   .shown = {"", "a", "a", "a😀", "a😀b"}, .last_routine_frame = 4},
        TypingCase{.name = "TwoPairsInARow", .text = "😀😀",
                   .shown = {"", "", "😀", "😀", "😀😀"}, .last_routine_frame = 4}),
    testing_support::CaseName{});
// clang-format on

TEST_F(Typewriter, WithoutItsOwnLabelTypesTheDefaultTextInTwentyOneWrites) {
    // The default text has 20 units, so the prefixes of length 0 to 20 make 21 writes, in frames 0
    // to 20, and the routine ends in frame 21. The missing label is logged once, at creation, and
    // does not stop the typing into the separate one.
    build({.own_label = false});
    EXPECT_EQ(writer->text, "Пару слов about War ");
    ASSERT_EQ(f.errors().size(), 1u);
    EXPECT_EQ(f.errors()[0],
              "error: Root/Canvas/Writer TypeText.on_create: no Text on Root/Canvas/Writer");
    const auto shown = texts_through(21);
    EXPECT_EQ(shown[0], "");
    EXPECT_EQ(shown[1], "П");
    EXPECT_EQ(shown[10], "Пару слов ");
    EXPECT_EQ(shown[19], "Пару слов about War");
    EXPECT_EQ(shown[20], "Пару слов about War ");
    EXPECT_EQ(shown[21], "Пару слов about War ");
    EXPECT_EQ(f.runtime.scheduler().live_count(), 0u);
}

TEST_F(Typewriter, ALongerWaitHoldsEachPrefix) {
    build({.own_text = "abc", .speed_write = 0.1f});  // 0.1 s: 6 frames per write
    const auto shown = texts_through(30);
    // The prefix length is k / 6, capped at 3: frame 5 still shows nothing, frame 6 shows "a" and
    // frame 18 the whole text.
    for (std::size_t k = 0; k <= 30; ++k)
        EXPECT_EQ(shown[k], std::string("abc").substr(0, std::min<std::size_t>(k / 6, 3))) << k;
    EXPECT_EQ(f.runtime.scheduler().live_count(), 0u);  // the fourth wait ended in frame 24
}

TEST_F(Typewriter, DeactivationLeavesThePrefixAndTheNextShowingStartsAfresh) {
    build({.own_text = "Привет"});
    f.run_through(3);
    // This ends the routine but leaves the label alone. Typing later begins again from nothing
    // instead of going on at the fourth letter.
    root().set_active(false);
    f.run_through(10);
    EXPECT_EQ(label->text, "При");
    EXPECT_EQ(f.runtime.scheduler().live_count(), 0u);
    root().set_active(true);  // acts as in frame 10: the empty prefix at once
    EXPECT_EQ(label->text, "");
    // Frame 10 had the empty prefix, so frames 11 and 12 add one letter each.
    f.run_through(12);
    EXPECT_EQ(label->text, "Пр");
}

TEST_F(Typewriter, DisablingTheComponentStopsOnlyTheActivationsRoutine) {
    build({.own_text = "abcdef"});
    f.run_through(1);
    writer->ShowTXT_Public();
    writer->ShowTXT_Public();
    // The activation's routine and one for each call: a new start does not replace those already
    // running.
    EXPECT_EQ(f.runtime.scheduler().live_count(), 3u);
    writer->set_enabled(false);
    EXPECT_EQ(f.runtime.scheduler().live_count(), 2u);
    // The public routines wrote their empty prefix in frame 1, so they reach three letters in
    // frame 4. The activation's routine began in frame 0 and would have been at "abcd".
    f.run_through(4);
    EXPECT_EQ(label->text, "abc");  // both public routines, started in frame 1
}

TEST_F(Typewriter, TypesItsOwnLabelsTextIntoTheOneItNames) {
    f.load([&](host::Scene& scene) {
        auto& canvas = scene.create_root("Canvas");
        canvas.add_component<host::Canvas>();
        auto& holder = canvas.create_child("Writer");
        holder.add_component<host::Text>().text = "own";
        label = &canvas.create_child("Shown").add_component<host::Text>();
        // Source and destination differ here: this text is overwritten, while the writer's own
        // label is only read.
        label->text = "authored";
        holder.add_component<TypeText>().textUI = label;
    });
    f.run_through(5);
    EXPECT_EQ(label->text, "own");
    EXPECT_EQ(f.at("Canvas/Writer").get_component<host::Text>()->text, "own");
}

// No frame has to run, because the start on activation goes as far as its first write at once. The
// text has been taken from the own label by then, and the failed routine does not stay in the
// scheduler.
TEST_F(Typewriter, WithoutTextUIFailsAtTheFirstStepOfEachStart) {
    build({.label_set = false});
    ASSERT_EQ(f.errors().size(), 1u);
    EXPECT_EQ(f.errors()[0],
              "error: Root/Canvas/Writer TypeText.ShowText: missing reference 'textUI': not set");
    EXPECT_EQ(writer->text, "Привет");
    EXPECT_EQ(f.runtime.scheduler().live_count(), 0u);
}

// ---- typing restarter ----------------------------------------------------------------

struct RestarterSetup {
    // The two ways a restart can fail: the typewriter's object is inactive, or the reference to it
    // is empty.
    bool second_active = true;
    bool first_set = true;
};

class Restarter : public ::testing::Test {
protected:
    void build(const RestarterSetup& s) {
        // A and B also start typing by themselves on activation. Text in a label can therefore
        // come from that routine as well as from the restarter.
        f.load([&](host::Scene& scene) {
            auto& canvas = scene.create_root("Canvas");
            canvas.add_component<host::Canvas>();
            auto writer = [&](const char* name, const char* text, bool active) -> host::Object& {
                auto& o = canvas.create_child(name, active);
                auto& label = o.add_component<host::Text>();
                label.text = text;
                o.add_component<TypeText>().textUI = &label;
                return o;
            };
            auto& a = writer("A", "Hello", true);
            auto& b = writer("B", "Мир", s.second_active);
            auto& restarter = canvas.create_child("Restarter").add_component<RefreshMove>();
            if (s.first_set) restarter.Text1 = &a;
            restarter.Text2 = &b;
            f.named(restarter);
        });
    }
    const std::string& text_of(const char* path) {
        return f.at(path).get_component<host::Text>()->text;
    }

    TextToggleFixture f;
};

TEST_F(Restarter, LabelsShowTheTextTypedOnceAndThenStayComplete) {
    build({});
    const std::string hello = "Hello";
    // Each frame adds a routine at the empty prefix while older ones are further on, so several
    // write to one label in the same frame. The test demands that the longest prefix is the one
    // left standing. At frame 20 the routines begun in frames 15 to 20 are alive for "Hello", and
    // those of frames 17 to 20 for "Мир".
    for (std::uint64_t k = 0; k <= 20; ++k) {
        f.run_through(k);
        EXPECT_EQ(text_of("Canvas/A"), hello.substr(0, std::min<std::uint64_t>(k, 5))) << k;
        // Each letter of "Мир" takes two bytes, so substr, which counts bytes, would split one.
        // For "Hello" bytes and units are the same.
        EXPECT_EQ(text_of("Canvas/B"), host::utf16_prefix("Мир", std::min<std::uint64_t>(k, 3)))
            << k;
    }
    // One new routine per label per frame, each alive for L + 1 frames.
    EXPECT_EQ(f.runtime.scheduler().live_count(), 6u + 4u);
    EXPECT_TRUE(f.errors().empty());
}

TEST_F(Restarter, AnInactiveTypewritersLabelIsClearedEveryFrameAndNeverTyped) {
    build({.second_active = false});
    // B's label held "Мир" at load. Each restart empties it even though the routine itself is
    // refused.
    f.run_through(10);
    EXPECT_EQ(text_of("Canvas/B"), "");
    EXPECT_EQ(text_of("Canvas/A"), "Hello");
    // the start hook, then the every-frame hook of frames 0 to 10: one refused start each
    EXPECT_EQ(f.errors().size(), 12u);
    EXPECT_EQ(f.errors().back(),
              "error: Canvas/B TypeText.ShowText: routine not started: the object is inactive");
}

TEST_F(Restarter, AnUnsetTypewriterFailsEveryFrameBeforeTheSecond) {
    build({.first_set = false});
    // Long enough for both activation routines to end, B's in frame 4 and A's in frame 6, so a
    // live routine at the end could only come from the restarter.
    f.run_through(10);
    EXPECT_EQ(f.errors().size(), 12u);  // the start hook, then frames 0 to 10
    EXPECT_EQ(f.errors().back(),
              "error: Canvas/Restarter RefreshMove.update: missing reference 'Text1': not set");
    // Only B's own activation routine typed it; the restarter never got to B.
    EXPECT_EQ(text_of("Canvas/B"), "Мир");
    EXPECT_EQ(f.runtime.scheduler().live_count(), 0u);
}

}  // namespace
