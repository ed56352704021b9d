/*
 * Runs the two slideshow components, which put listed materials on a renderer one by one at a
 * fixed interval, and checks the entry on, the index x, the label and the errors. A case gives the
 * list length, start index and wait; the parameterised test turns them into frame numbers and
 * looks just before and at each change. Running out of entries is an expected outcome: it fails
 * once and leaves the last material on. The other tests cover drawing order, hiding midway and an
 * unset label.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effects/material_effects_fixture.hpp"
#include "effects/material_sequencers.hpp"
#include "support/case_name.hpp"

namespace {

using effects::ChangeMe;
using effects::ChangeMe2;
using effects::MaterialSlideshow;
using testing_support::MaterialEffectsFixture;

constexpr std::uint64_t S = MaterialEffectsFixture::kShownAt;

struct SlideshowCase {
    const char* name;
    bool twin;  // ChangeMe2
    // A run of n steps from x0 needs x0 + n entries. The twin goes from 3 to 25 in 22 steps, so 25
    // entries are enough and 24 fail at the last step.
    int entries;
    int x0;
    float wait;
    // 4 s × 60 = 240; a zero wait still lasts until the next frame, hence 1.
    int frames_per_step;  // the wait on the fixed 60 fps clock
    int last_entry;       // entry on at the end; -1: the authored material stays
    int x_at_end;
    std::size_t errors;
};

// clang-format off
const SlideshowCase kSlideshowCases[] = {
    {.name = "SeventeenEntriesShowAll", .twin = false, .entries = 17, .x0 = 0, .wait = 4.0f, .frames_per_step = 240, .last_entry = 16, .x_at_end = 17, .errors = 0},
    {.name = "SixteenEntriesEndAtStep17", .twin = false, .entries = 16, .x0 = 0, .wait = 4.0f, .frames_per_step = 240, .last_entry = 15, .x_at_end = 16, .errors = 1},
    {.name = "TwinFromThreeNeeds25", .twin = true, .entries = 25, .x0 = 3, .wait = 4.0f, .frames_per_step = 240, .last_entry = 24, .x_at_end = 25, .errors = 0},
    {.name = "TwinFromThreeWith24", .twin = true, .entries = 24, .x0 = 3, .wait = 4.0f, .frames_per_step = 240, .last_entry = 23, .x_at_end = 24, .errors = 1},
    {.name = "LongerListIsNotUsedUp", .twin = false, .entries = 30, .x0 = 0, .wait = 4.0f, .frames_per_step = 240, .last_entry = 16, .x_at_end = 17, .errors = 0},
    {.name = "ZeroWaitOnePerFrame", .twin = false, .entries = 17, .x0 = 0, .wait = 0.0f, .frames_per_step = 1, .last_entry = 16, .x_at_end = 17, .errors = 0},
    {.name = "NegativeStartFailsAtOnce", .twin = false, .entries = 17, .x0 = -1, .wait = 4.0f, .frames_per_step = 240, .last_entry = -1, .x_at_end = -1, .errors = 1},
    {.name = "EmptyListFailsAtOnce", .twin = true, .entries = 0, .x0 = 0, .wait = 4.0f, .frames_per_step = 240, .last_entry = -1, .x_at_end = 0, .errors = 1},
};
// clang-format on

class Slideshow : public ::testing::TestWithParam<SlideshowCase> {
protected:
    void build(const SlideshowCase& c) {
        authored = f.material("Authored");
        for (int i = 0; i < c.entries; ++i)
            list.push_back(f.material("M" + std::to_string(i)));
        f.build([&](host::Object& content) {
            auto& show = content.create_child("Show");
            renderer = &show.add_component<host::MeshRenderer>();
            renderer->sharedMaterials = {authored};
            label = &content.create_child("Label").add_component<host::Text>();
            // The cast gives both arms of the conditional the base pointer type.
            slideshow = c.twin ? static_cast<MaterialSlideshow*>(&show.add_component<ChangeMe2>())
                               : &show.add_component<ChangeMe>();
            slideshow->MyMat = list;
            slideshow->x = c.x0;
            slideshow->time_to_wait = c.wait;
            slideshow->txt = label;
            f.named(*slideshow);
        });
    }
    host::Material* drawn() const { return renderer->drawn_materials().front().get(); }

    MaterialEffectsFixture f;
    host::MaterialPtr authored;
    std::vector<host::MaterialPtr> list;
    host::MeshRenderer* renderer = nullptr;
    host::Text* label = nullptr;
    MaterialSlideshow* slideshow = nullptr;
};

TEST_P(Slideshow, PutsOnAFixedNumberOfListedMaterialsAtTheirFrames) {
    const SlideshowCase& c = GetParam();
    build(c);
    const int steps = c.twin ? ChangeMe2::kSteps : ChangeMe::kSteps;
    f.show();
    // Entry x0 + k - 1 goes on in frame S + (k - 1) * frames_per_step; the
    // frame before, the previous one is still on.
    for (int k = 1; k <= steps && c.last_entry >= 0 && c.x0 + k - 1 <= c.last_entry; ++k) {
        // For the twin from 3, step 2 expects entry 3 in S + 239 and entry 4 in S + 240. The loop
        // ends at the last entry the list can supply, and a case that fails at once skips it.
        const std::uint64_t on = S + static_cast<std::uint64_t>((k - 1) * c.frames_per_step);
        // Step 1 has no earlier entry: with x0 at 0 the index below would be -1.
        if (k > 1) {
            f.run_through(on - 1);
            EXPECT_EQ(drawn(), list[static_cast<std::size_t>(c.x0 + k - 2)].get()) << "step " << k;
        }
        f.run_through(on);
        ASSERT_EQ(drawn(), list[static_cast<std::size_t>(c.x0 + k - 1)].get()) << "step " << k;
        EXPECT_EQ(slideshow->x, c.x0 + k);
    }
    // Well past the last step, so an extra material or a further error would show up here.
    f.run_through(S + static_cast<std::uint64_t>((steps + 2) * c.frames_per_step));
    EXPECT_EQ(drawn(), c.last_entry < 0 ? authored.get()
                                        : list[static_cast<std::size_t>(c.last_entry)].get());
    // The listed material itself, not a copy.
    EXPECT_FALSE(renderer->owns_copies());
    EXPECT_EQ(slideshow->x, c.x_at_end);
    EXPECT_EQ(label->text, std::to_string(c.x_at_end));
    EXPECT_EQ(f.errors().size(), c.errors);
    // No routine is left over, whether the run finished or failed.
    EXPECT_EQ(f.runtime.scheduler().live_count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, Slideshow, ::testing::ValuesIn(kSlideshowCases),
                         testing_support::CaseName{});

TEST_F(Slideshow, TheFirstMaterialIsOnBeforeTheFirstFrameIsDrawn) {
    // TEST_F sets no parameter, so GetParam() would fail here and the case is passed directly.
    build(kSlideshowCases[0]);
    std::vector<std::string> drawn_at_first;
    // Set after build, so the ten hidden frames are not recorded and the single entry belongs to
    // frame S.
    f.runtime.set_draw([&] { drawn_at_first.push_back(drawn()->name()); });
    f.show();
    f.run_through(S);
    ASSERT_EQ(drawn_at_first.size(), 1u);
    EXPECT_EQ(drawn_at_first.front(), "M0");
    EXPECT_EQ(label->text, "1");
}

TEST_F(Slideshow, AnInterruptedRunIsNeverResumed) {
    build(kSlideshowCases[0]);
    f.show();
    // Changes fall at S, S + 240 and S + 480, and the fourth was due at S + 720. The hide lands in
    // S + 486; the second showing then lasts 3800 frames without another change.
    f.run_through(S + 2 * 240 + 5);  // three materials on, x at 3
    f.hide();
    f.run_through(S + 1000);
    f.show();
    f.run_through(S + 20 * 240);
    EXPECT_EQ(drawn(), list[2].get());
    EXPECT_EQ(slideshow->x, 3);
    EXPECT_EQ(label->text, "3");
    EXPECT_TRUE(f.errors().empty());
}

TEST_F(Slideshow, AMissingLabelFailsEveryFrameButNotTheRun) {
    build(kSlideshowCases[0]);
    slideshow->txt = nullptr;
    f.show();
    // S to S + 240 is 241 updates that fail at the label, and the second material still goes on in
    // the last of them.
    f.run_through(S + 240);
    EXPECT_EQ(f.errors().size(), 241u);
    EXPECT_EQ(drawn(), list[1].get());
}

}  // namespace
