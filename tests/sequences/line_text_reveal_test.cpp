#include <gtest/gtest.h>

#include <array>
#include <string>

#include "sequences/line_text_reveal.hpp"
#include "sequences/text_toggle_fixture.hpp"
#include "support/case_name.hpp"

namespace {

using sequences::TextManager;
using testing_support::TextToggleFixture;

constexpr float kTol = 1e-4f;

struct RevealSetup {
    double fps = 60.0;
    bool later = false;
    bool need_dob = false;
    bool active = true;
    bool x1 = false;
    bool without_line2 = false;
};

// "Root/Canvas" holds the reveal and its six lines and five captions.
class Reveal : public ::testing::Test {
protected:
    void build(const RevealSetup& s) {
        f = std::make_unique<TextToggleFixture>(s.fps);
        f->load([&](host::Scene& scene) {
            auto& root = scene.create_root("Root", s.active);
            auto& canvas = root.create_child("Canvas");
            canvas.add_component<host::Canvas>();
            auto line = [&](const char* name) {
                auto& o = canvas.create_child(name);
                o.add_component<host::Image>().set_fill_amount(0.7f);  // reset on activation
                return &o;
            };
            auto caption = [&](const char* name) {
                auto& o = canvas.create_child(name);
                o.add_component<host::Text>().text = name;
                return &o;
            };
            reveal = &canvas.add_component<TextManager>();
            reveal->Txt1 = caption("Txt1");
            reveal->Line1 = line("Line1");
            reveal->Line2 = s.without_line2 ? nullptr : line("Line2");
            reveal->Txt2 = caption("Txt2");
            reveal->Txt22 = caption("Txt22");
            reveal->Line11 = line("Line11");
            reveal->Line22 = line("Line22");
            reveal->Txt3 = caption("Txt3");
            reveal->Line111 = line("Line111");
            reveal->Line222 = line("Line222");
            reveal->TxtDOB1 = caption("TxtDOB1");
            reveal->Later2and5 = s.later;
            reveal->NeedDob1 = s.need_dob;
            reveal->x1 = s.x1;
            f->named(*reveal);
        });
    }
    float fill(const std::string& name) {
        return f->at("Root/Canvas/" + name).get_component<host::Image>()->fill_amount();
    }
    host::Color colour(const std::string& name) {
        return f->at("Root/Canvas/" + name).get_component<host::Text>()->color;
    }
    float alpha(const std::string& name) { return colour(name).a; }
    void run_through(std::uint64_t k) { f->run_through(k); }

    std::unique_ptr<TextToggleFixture> f;
    TextManager* reveal = nullptr;
};

// The first frame at whose end each milestone of each group holds, with the
// activation before frame 0.
struct TextTimelineCase {
    const char* name;
    double fps;
    bool later;
    std::array<std::uint64_t, 3> flag;         // run flag set (routine phase)
    std::array<std::uint64_t, 3> first_full;   // first line full
    std::array<std::uint64_t, 3> second_full;  // second line full
    std::array<std::uint64_t, 3> opaque;       // caption written with alpha 1
};

class TextTimeline : public Reveal, public ::testing::WithParamInterface<TextTimelineCase> {};

TEST_P(TextTimeline, GroupsFillAndFadeByElapsedTime) {
    const TextTimelineCase& c = GetParam();
    build({.fps = c.fps, .later = c.later});
    // clang-format off
    const std::array<std::array<const char*, 3>, 3> groups{{
        {"Line1", "Line2", "Txt1"}, {"Line11", "Line22", "Txt22"}, {"Line111", "Line222", "Txt3"}}};
    const std::array<bool TextManager::*, 3> flags{&TextManager::x1, &TextManager::x2, &TextManager::x3};
    // clang-format on
    for (std::uint64_t k = 0; k <= 600; ++k) {
        run_through(k);
        for (std::size_t g = 0; g < 3; ++g) {
            const auto& [first, second, caption] = groups[g];
            EXPECT_EQ(reveal->*flags[g], k >= c.flag[g]) << "group " << g + 1 << " frame " << k;
            EXPECT_EQ(fill(first) == 1.0f, k >= c.first_full[g]) << first << " frame " << k;
            EXPECT_EQ(fill(second) == 1.0f, k >= c.second_full[g]) << second << " frame " << k;
            EXPECT_EQ(alpha(caption) >= 1.0f - kTol, k >= c.opaque[g]) << caption << " frame " << k;
            // The second line and the fade wait for the first routine's
            // second step, half a second after the flag.
            if (k <= c.first_full[g]) {
                EXPECT_EQ(fill(second), 0.0f) << second << " frame " << k;
                EXPECT_EQ(alpha(caption), 0.0f) << caption << " frame " << k;
            }
        }
    }
    EXPECT_TRUE(f->errors().empty());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, TextTimeline,
    ::testing::Values(
        // 60 fps: flags at 1, 2, 3 s; lines full 0.5 s and 2 s later; alpha 1
        // at 120 resumes after the first (2.5 s + one frame).
        TextTimelineCase{"Plain60", 60.0, false, {60, 120, 180}, {90, 150, 210}, {180, 240, 300}, {211, 271, 331}},
        TextTimelineCase{"Later60", 60.0, true, {150, 240, 330}, {180, 270, 360}, {270, 360, 450}, {301, 391, 481}},
        // 30 fps: the same times within one frame.
        TextTimelineCase{"Plain30", 30.0, false, {30, 60, 90}, {45, 75, 105}, {90, 120, 150}, {106, 136, 166}},
        TextTimelineCase{"Later30", 30.0, true, {75, 120, 165}, {90, 135, 180}, {135, 180, 225}, {151, 196, 241}}),
    testing_support::CaseName{});
// clang-format on

TEST_F(Reveal, CaptionsAreWrittenWhiteAt255WithTheCounterBeforeItsIncrement) {
    build({});
    run_through(0);
    EXPECT_EQ(colour("Txt1"), (host::Color{255.0f, 255.0f, 255.0f, 0.0f}));
    EXPECT_EQ(fill("Line1"), 0.0f);  // authored 0.7, reset on activation
    run_through(91);
    EXPECT_EQ(colour("Txt1"), (host::Color{255.0f, 255.0f, 255.0f, 0.0f}));
    EXPECT_NEAR(reveal->m1, 1.0f / 120.0f, 1e-7f);
    run_through(92);
    EXPECT_NEAR(alpha("Txt1"), 1.0f / 120.0f, 1e-7f);
    // The counter has no upper bound.
    run_through(600);
    EXPECT_NEAR(reveal->m1, (600 - 90) / 120.0f, 1e-4f);
    EXPECT_NEAR(alpha("Txt1"), (600 - 91) / 120.0f, 1e-4f);
}

TEST_F(Reveal, AboutThirtyGroupRoutinesPerRunningGroup) {
    build({});
    run_through(400);
    EXPECT_EQ(f->runtime.scheduler().live_count(), 90u);
}

TEST_F(Reveal, DeactivationClearsFlagsAndCountersAndTheNextShowingIsPlain) {
    build({.later = true, .need_dob = true});
    run_through(400);
    const float dob = alpha("TxtDOB1");
    EXPECT_NEAR(dob, alpha("Txt1"), 1e-6f);  // faded together on the first showing
    EXPECT_GT(dob, 0.5f);
    f->at("Root").set_active(false);
    EXPECT_FALSE(reveal->Later2and5 || reveal->NeedDob1 || reveal->x1 || reveal->x2 || reveal->x3);
    EXPECT_EQ(reveal->m1 + reveal->m2 + reveal->m3, 0.0f);
    EXPECT_EQ(f->runtime.scheduler().live_count(), 0u);
    EXPECT_GT(fill("Line11"), 0.0f);  // left as they were
    run_through(410);
    f->at("Root").set_active(true);  // as in frame 410
    EXPECT_EQ(fill("Line11"), 0.0f);
    EXPECT_EQ(alpha("Txt1"), 0.0f);
    EXPECT_EQ(alpha("TxtDOB1"), dob);  // left out from now on
    run_through(469);
    EXPECT_FALSE(reveal->x1);
    run_through(470);  // plain: 1 s after the activation
    EXPECT_TRUE(reveal->x1);
    run_through(900);
    EXPECT_GT(alpha("Txt1"), dob);
    EXPECT_EQ(alpha("TxtDOB1"), dob);
}

TEST_F(Reveal, AnAuthoredRunFlagStartsItsGroupInTheFirstFrame) {
    build({.x1 = true});
    run_through(0);  // frame time 0: nothing added yet
    EXPECT_EQ(fill("Line1"), 0.0f);
    run_through(1);
    EXPECT_NEAR(fill("Line1"), 2.0f / 60.0f, 1e-6f);
    run_through(29);
    EXPECT_LT(fill("Line1"), 1.0f);  // the routine of frame 0 added 0
    run_through(30);
    EXPECT_EQ(fill("Line1"), 1.0f);
    EXPECT_FALSE(reveal->x2);
}

TEST_F(Reveal, AMissingLineEndsTheActivationHookThereAndFailsEveryFrameInItsGroup) {
    build({.without_line2 = true});
    ASSERT_EQ(f->errors().size(), 1u);
    EXPECT_EQ(f->errors()[0],
              "error: Root/Canvas TextManager.on_enable: missing reference 'Line2': not set");
    EXPECT_EQ(fill("Line1"), 0.0f);   // reset before the failure
    EXPECT_EQ(fill("Line11"), 0.7f);  // never reached
    run_through(90);
    EXPECT_EQ(f->errors().size(), 1u);
    EXPECT_EQ(fill("Line1"), 1.0f);
    run_through(95);
    EXPECT_EQ(f->errors().size(), 6u);  // one resume per frame from frame 91
    EXPECT_EQ(f->errors().back(),
              "error: Root/Canvas TextManager.X1_: missing reference 'Line2': not set");
    // Never written: the activation hook failed before the captions, and the
    // rest of each failing routine is abandoned.
    EXPECT_EQ(colour("Txt1"), (host::Color{0.0f, 0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(reveal->m1, 0.0f);
}

}  // namespace
