#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include <opencv2/imgcodecs.hpp>

#include "app/run/contact_sheet.hpp"
#include "scenefile/temp_content.hpp"

namespace {

TEST(ContactSheet, CaptionsEventsInPlainWords) {
    struct Case {
        const char* event;
        const char* caption;
    };
    // clang-format off
    const Case cases[] = {
        {"tap Canvas/Menu/Settings", "tap Settings"},
        {"click Canvas/Open", "click Open"},
        {"found Target_A", "Target_A found"},
        {"lost Target_B", "Target_B lost"},
        {"drag Canvas/Gallery/Strip -120 0 frames 10", "drag Strip"},
        {"set Canvas/Panel.Text.text \"hi\"", "set Panel"},
        {"tap Settings", "tap Settings"},
        {"scene 1 is running", "scene 1 is running"},
        {"open https://s.example/app?id=p", "open https://s.example/app?id=p"},
        {"start", "start"},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(app::plain_caption(c.event), c.caption) << c.event;
}

// Events of one frame share a tile; an event of another frame gets its own,
// even while the first is still waiting for its picture.
TEST(ContactSheet, MakesOneTilePerFrameOfEvents) {
    app::ContactSheet sheet(/*delay=*/2, /*thumb_width=*/40);
    const std::vector<std::uint8_t> rgba(40 * 40 * 4, 128);
    sheet.offer(0, "start");
    sheet.offer(1, "found Target_A");
    sheet.offer(1, "tap Canvas/Menu/Settings");
    sheet.offer(2, "lost Target_A");
    for (std::uint64_t f = 0; f < 6; ++f)
        sheet.frame_drawn(f, static_cast<double>(f) / 30.0, 40, 40, rgba);
    EXPECT_EQ(sheet.size(), 3u);
}

// A long caption wraps inside its tile, and the tiles grow to hold the
// most lines, so no caption runs into the next tile or row.
TEST(ContactSheet, WrapsLongCaptionsInsideTheTile) {
    probe::TempContent t;
    const auto height_for = [&](const char* label) {
        app::ContactSheet sheet(0, 180);
        const std::vector<std::uint8_t> rgba(180 * 320 * 4, 128);
        sheet.offer(0, label);
        sheet.frame_drawn(0, 0.0, 180, 320, rgba);
        std::string problem;
        const std::filesystem::path png = t.outside() / "sheet.png";
        EXPECT_TRUE(sheet.write(png, problem)) << problem;
        return cv::imread(png.string()).rows;
    };
    const int one_line = height_for("start");
    const int long_url =
        height_for("open https://store.example/apps/details?id=com.example.arprint");
    EXPECT_GE(long_url - one_line, 2 * 12);  // at least two more lines of 12 px
}

}  // namespace
