/*
 * Checks how a range such as 2..9, together with a step, chooses which frames are rendered. The
 * table of cases tests the parsing and the choice alone, trying frames 0 to 12 one by one. The
 * last test then makes a package with the built program, renders a short session from it and
 * compares the files written, so the options and the range are tested together.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "app/cli/frame_selection.hpp"
#include "scenefile/temp_content.hpp"
#include "support/case_name.hpp"
#include "support/shell_command.hpp"

namespace {

struct RangeCase {
    const char* name;
    const char* text;
    bool ok;
    std::set<std::uint64_t> selected;  // among frames 0..12, every 3
};

class FrameRange : public ::testing::TestWithParam<RangeCase> {};

TEST_P(FrameRange, ReadsAndSelects) {
    const RangeCase& c = GetParam();
    std::string problem;
    auto range = app::parse_frame_range(c.text, problem);
    ASSERT_EQ(range.has_value(), c.ok) << problem;
    if (!range) {
        // A refused range must quote the text it was given, so the user sees what was wrong.
        EXPECT_NE(problem.find(c.text), std::string::npos) << problem;
        return;
    }
    // The step is set by hand and counts from the range's first frame, not from zero: 2..9 gives
    // 2, 5 and 8, not 3, 6 and 9. For 7.. the loop's end at 12 cuts off 13.
    range->every = 3;
    std::set<std::uint64_t> got;
    for (std::uint64_t f = 0; f <= 12; ++f)
        if (range->selects(f)) got.insert(f);
    EXPECT_EQ(got, c.selected);
}

INSTANTIATE_TEST_SUITE_P(Cases, FrameRange,
                         ::testing::Values(RangeCase{"Closed", "2..9", true, {2, 5, 8}},
                                           RangeCase{"OneFrame", "4..4", true, {4}},
                                           RangeCase{"OpenEnd", "7..", true, {7, 10}},
                                           RangeCase{"Backwards", "5..3", false, {}},
                                           RangeCase{"NoDots", "5", false, {}},
                                           RangeCase{"Negative", "-1..3", false, {}},
                                           RangeCase{"Fraction", "1..2.5", false, {}},
                                           RangeCase{"Empty", "..3", false, {}}),
                         testing_support::CaseName{});

TEST(RenderFrames, WritesOnlyTheChosenFrames) {
    probe::TempContent scratch;
    const auto dir = scratch.outside();
    const auto run = [&](const std::string& args) {
        return testing_support::run_captured(testing_support::quote(ARPRINT_BINARY) + " " + args,
                                             dir);
    };
    const std::filesystem::path package = dir / "pkg", out = dir / "frames";
    ASSERT_EQ(run("new " + testing_support::quote(package)).code, 0);
    std::ofstream(dir / "s.session") << "fps 60\nend 0.5\n";
    const auto r =
        run("render " + testing_support::quote(package) + " --script " +
            testing_support::quote(dir / "s.session") +
            " --size 36x64 --quiet --frames 10..25 --every 5 --out " + testing_support::quote(out));
    ASSERT_EQ(r.code, 0) << r.err;
    std::set<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(out))
        files.insert(e.path().filename().string());
    // Both ends count, so 25 is written, and a file is named by its frame number, not by its place
    // in the output.
    EXPECT_EQ(files, (std::set<std::string>{"frame_000010.png", "frame_000015.png",
                                            "frame_000020.png", "frame_000025.png"}));
    EXPECT_NE(r.out.find("ok: 4 frames"), std::string::npos) << r.out;
}

}  // namespace
