/*
 * Checks which drawn frames keep a thumbnail and what the picture looks like once it is a JPEG
 * data URI. Frames go one by one into a ThumbnailSet with their marks and pixels, and chosen()
 * gives the kept ones, keyed by frame. The first test decodes the URIs with unbase64() and OpenCV
 * to compare size and colour. The second uses tiny pictures and looks only at which frames survive
 * the cap.
 */
#include "app/report/report_thumbnails.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <opencv2/imgcodecs.hpp>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view kJpegUri = "data:image/jpeg;base64,";

// Each character adds six bits at the low end, and a byte is taken off once eight are held. "TW"
// is 19 and 22, twelve bits: the top eight make 77 and four stay behind. Bits left over at the end
// are dropped.
std::vector<std::uint8_t> unbase64(std::string_view text) {
    std::vector<std::uint8_t> out;
    std::uint32_t bits = 0;
    int held = 0;
    for (char c : text) {
        const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        // The length of 64 keeps the terminating null out of the search. Any character outside the
        // alphabet stops the decoding, not just the padding.
        const char* at = std::char_traits<char>::find(digits, 64, c);
        if (at == nullptr) break;  // '=' padding
        // Old bits run off the top of the unsigned value, which does no harm: at most the lowest
        // twelve are still needed.
        bits = bits << 6 | static_cast<std::uint32_t>(at - digits);
        held += 6;
        if (held >= 8) {
            held -= 8;
            out.push_back(static_cast<std::uint8_t>(bits >> held));
        }
    }
    return out;
}

// A picture of one colour, rows top to bottom.
std::vector<std::uint8_t> picture(int width, int height) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width * height) * 4);
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        // The three colour values differ, so swapped channels would show after decoding.
        rgba[i] = 200;
        rgba[i + 1] = 40;
        rgba[i + 2] = 90;
        rgba[i + 3] = 255;
    }
    return rgba;
}

TEST(ReportThumbnails, MarkedFramesOnlyAsSmallJpegsOfTheirPicture) {
    app::ThumbnailSet set;
    const std::vector<std::uint8_t> rgba = picture(720, 1280);
    for (std::uint64_t f = 0; f < 10; ++f) {
        const app::FrameMarks marks{.event = f == 3 || f == 7, .failure = f == 5};
        set.frame_drawn(f, marks, 720, 1280, rgba);
    }
    const app::Thumbnails chosen = set.chosen();
    ASSERT_EQ(chosen.size(), 3u);
    for (const std::uint64_t f : {3u, 5u, 7u}) {
        ASSERT_TRUE(chosen.contains(f)) << f;
        const std::string& uri = chosen.at(f);
        ASSERT_TRUE(uri.starts_with(kJpegUri)) << uri.substr(0, 40);
        const cv::Mat decoded =
            cv::imdecode(unbase64(uri.substr(kJpegUri.size())), cv::IMREAD_COLOR);
        ASSERT_FALSE(decoded.empty());
        // The long side goes from 1280 to 320, a quarter, and the width follows from 720 to 180.
        EXPECT_EQ(decoded.cols, 180);
        EXPECT_EQ(decoded.rows, app::kThumbnailLongSide);
        // The row comes first, so (160, 90) is the middle of a picture 180 wide and 320 high. JPEG
        // is lossy, hence the tolerance of 8 below.
        const cv::Vec3b centre = decoded.at<cv::Vec3b>(160, 90);  // BGR
        EXPECT_NEAR(centre[2], 200, 8);
        EXPECT_NEAR(centre[1], 40, 8);
        EXPECT_NEAR(centre[0], 90, 8);
        // The limit is on the base64 text, which is about a third longer than the JPEG itself.
        EXPECT_LT(uri.size(), 12000u);
    }
    // A small picture is not scaled up; a landscape one is cut on its width.
    EXPECT_TRUE(app::jpeg_data_uri(0, 0, {}).empty());
    const cv::Mat wide = cv::imdecode(
        unbase64(app::jpeg_data_uri(640, 360, picture(640, 360)).substr(kJpegUri.size())),
        cv::IMREAD_COLOR);
    EXPECT_EQ(wide.cols, 320);
    EXPECT_EQ(wide.rows, 180);
    const cv::Mat tiny =
        cv::imdecode(unbase64(app::jpeg_data_uri(20, 30, picture(20, 30)).substr(kJpegUri.size())),
                     cv::IMREAD_COLOR);
    EXPECT_EQ(tiny.cols, 20);
    EXPECT_EQ(tiny.rows, 30);
}

TEST(ReportThumbnails, PastTheCapFailuresComeFirstAndTheRestIsSpreadEvenly) {
    // clang-format off
    struct Case { std::size_t failures, events, cap, kept_failures, kept_events; };
    // Failures take places up to the cap and events share what is left: 3 failures under a cap of
    // 10 leave 7 for 100 events, and 25 leave none. In the last row 7 + 3 fills the cap exactly,
    // so nothing is dropped.
    const Case cases[] = {
        {.failures = 0,  .events = 5,    .cap = 10, .kept_failures = 0,  .kept_events = 5},
        {.failures = 3,  .events = 100,  .cap = 10, .kept_failures = 3,  .kept_events = 7},
        {.failures = 25, .events = 100,  .cap = 10, .kept_failures = 10, .kept_events = 0},
        {.failures = 0,  .events = 1000, .cap = 10, .kept_failures = 0,  .kept_events = 10},
        {.failures = 7,  .events = 3,    .cap = 10, .kept_failures = 7,  .kept_events = 3},
    };
    // clang-format on
    const std::vector<std::uint8_t> rgba = picture(4, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.failures << " failures, " << c.events << " events");
        app::ThumbnailSet set(c.cap);
        // Events in even frames, failures in the odd frames of the run's start.
        std::uint64_t frame = 0;
        // Round i has its event in frame 2i and its failure in 2i + 1. The number moves on even
        // when one of them is absent, so that parity alone tells the kind later.
        for (std::size_t i = 0; i < std::max(c.failures, c.events); ++i) {
            if (i < c.events) set.frame_drawn(frame, {.event = true}, 4, 4, rgba);
            ++frame;
            if (i < c.failures)
                set.frame_drawn(frame, {.event = true, .failure = true}, 4, 4, rgba);
            ++frame;
        }
        // A frame marked as both event and failure is offered once, not twice.
        EXPECT_EQ(set.offered(), c.failures + c.events);
        std::vector<std::uint64_t> failures, events;
        for (const auto& [f, uri] : set.chosen())
            (f % 2 == 1 ? failures : events).push_back(f);
        EXPECT_EQ(failures.size(), c.kept_failures);
        ASSERT_EQ(events.size(), c.kept_events);
        if (c.kept_failures > 0) {
            EXPECT_EQ(failures.front(), 1u);
        }
        // Fewer than two events have no gap to measure. Leaving here also keeps c.events - 1 below
        // from wrapping around at zero.
        if (c.kept_events < 2) continue;
        EXPECT_EQ(events.front(), 0u);
        // Evenly: no gap between kept frames more than twice another.
        std::uint64_t shortest = UINT64_MAX, longest = 0;
        // The differences are unsigned, so this relies on chosen() being walked in ascending frame
        // order.
        for (std::size_t i = 1; i < events.size(); ++i) {
            shortest = std::min(shortest, events[i] - events[i - 1]);
            longest = std::max(longest, events[i] - events[i - 1]);
        }
        EXPECT_LE(longest, 2 * shortest);
        // The last event is in frame 2 * (events - 1), and the last one kept must reach three
        // quarters of that: with 1000 events, 1998 * 3 / 4 = 1498.
        EXPECT_GE(events.back(), 2 * (c.events - 1) * 3 / 4) << "spread to the run's end";
    }
}

}  // namespace
