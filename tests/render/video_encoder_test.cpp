// The MP4 writer: ffmpeg writes into this process's own temporary, and the
// video is kept only when ffmpeg exited 0, printed no error and wrote the
// moov box. Fake ffmpeg scripts play the failures that real runs show.

#include "render/video_encoder.hpp"

#include <gtest/gtest.h>

#include <memory>

#include <filesystem>
#include <fstream>
#include <vector>

#include "render/picture_pool.hpp"
#include "tests/output/read_back.hpp"
#include "tests/output/small_disk.hpp"
#include "tests/scenefile/temp_content.hpp"
#include "tests/support/case_name.hpp"

namespace {

namespace fs = std::filesystem;
using output_testing::names_in;
using output_testing::slurp;

fs::path fake_ffmpeg(const fs::path& folder, const std::string& body) {
    const fs::path script = folder / "ffmpeg";
    std::ofstream(script) << "#!/bin/sh\n" << body;
    fs::permissions(script, fs::perms::owner_all);
    return script;
}

// Eight frames of 16×16 through `ffmpeg` into `out`; the problem, "" when kept.
std::string encode(const fs::path& ffmpeg, const fs::path& out,
                   const render::EncoderSettings& settings = {}) {
    render::VideoEncoder video;
    std::string problem;
    if (!video.start(ffmpeg, out, 16, 16, 10, problem, settings)) return problem;
    const std::vector<std::uint8_t> frame(16 * 16 * 4, 200);
    for (int i = 0; i < 8; ++i)
        if (!video.write_frame(frame, problem)) return problem;
    return video.finish(problem) ? "" : problem;
}

struct FfmpegFault {
    const char* name;
    const char* script;   // the fake ffmpeg's body; it writes to descriptor 3
    const char* problem;  // in the encoder's refusal
};

class VideoEncoderFaults : public ::testing::TestWithParam<FfmpegFault> {};

TEST_P(VideoEncoderFaults, LeaveNoVideo) {
    probe::TempContent t;
    const fs::path out = t.outside() / "v.mp4";
    const std::string problem = encode(fake_ffmpeg(t.dir(), GetParam().script), out);
    EXPECT_NE(problem.find(GetParam().problem), std::string::npos) << problem;
    EXPECT_EQ(names_in(t.outside()), std::vector<std::string>{"content"});
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, VideoEncoderFaults, ::testing::Values(
    FfmpegFault{.name = "trailer_not_written", .script = "cat >/dev/null; printf '\\0\\0\\0\\10mdat' >&3\necho '[mp4] Error writing trailer: No space left on device' >&2\nexit 0\n", .problem = "Error writing trailer: No space left on device"},
    FfmpegFault{.name = "silent_without_moov", .script = "cat >/dev/null; printf '\\0\\0\\0\\10ftyp\\0\\0\\0\\10mdat' >&3\nexit 0\n",                                   .problem = "no moov box"},
    FfmpegFault{.name = "failing",             .script = "cat >/dev/null; echo 'Conversion failed!' >&2\nexit 1\n",                                                     .problem = "ffmpeg failed (exit status 1): Conversion failed!"},
    FfmpegFault{.name = "dying_early",         .script = "echo 'Invalid argument' >&2\nexit 1\n",                                                                       .problem = "Invalid argument"}),
    testing_support::CaseName{});
// clang-format on

TEST(VideoEncoder, UsesAFastPresetUnlessAskedForQualityAndNoFixedName) {
    probe::TempContent t;
    const fs::path args = t.outside() / "args.txt";
    const fs::path ffmpeg =
        fake_ffmpeg(t.dir(), "echo \"$@\" >> '" + args.string() +
                                 "'\ncat >/dev/null; printf '\\0\\0\\0\\10moov' >&3\nexit 0\n");
    EXPECT_EQ(encode(ffmpeg, t.outside() / "fast.mp4"), "");
    EXPECT_EQ(encode(ffmpeg, t.outside() / "slow.mp4", {.video_quality = true}), "");
    const std::string seen = slurp(args);
    const auto second = seen.find('\n') + 1;
    EXPECT_NE(seen.substr(0, second).find("-preset veryfast"), std::string::npos) << seen;
    EXPECT_NE(seen.substr(second).find("-preset medium"), std::string::npos) << seen;
    EXPECT_NE(seen.find("-y /dev/fd/3"), std::string::npos) << seen;
    EXPECT_EQ(seen.find(".mp4"), std::string::npos) << seen;
    EXPECT_EQ(slurp(t.outside() / "fast.mp4"), std::string("\0\0\0\10moov", 8));
}

// Pictures at least as large as the pipe are spliced into it, their pages
// read by ffmpeg in place: each must stay as it was until ffmpeg has read
// it, though the pool hands its buffer out again as soon as it is let go.
// A slow ffmpeg keeps frames in the pipe while the next are drawn.
TEST(VideoEncoder, SplicedPicturesReachFfmpegAsTheyWereWhenWritten) {
    probe::TempContent t;
    const fs::path received = t.outside() / "received.raw";
    const fs::path ffmpeg = fake_ffmpeg(
        t.dir(), "sleep 0.3; cat > '" + received.string() + "'; printf '\\0\\0\\0\\10moov' >&3\n");
    // clang-format off
    const struct { int size; int frames; } cases[] = {
        {.size = 64, .frames = 24},   // 16 KiB frames: the pipe is one frame
        {.size = 300, .frames = 6},   // 352 KiB: the pipe is 256 KiB, less than a frame
        {.size = 16, .frames = 8},    // 1 KiB, smaller than any pipe: copied
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        render::PicturePool pool;
        render::VideoEncoder video;
        std::string problem, expected;
        ASSERT_TRUE(video.start(ffmpeg, t.outside() / "v.mp4", c.size, c.size, 10, problem))
            << problem;
        for (int i = 0; i < c.frames; ++i) {
            std::shared_ptr<render::Picture> p = pool.take(c.size, c.size);
            for (std::size_t b = 0; b < p->rgba.size(); ++b)
                p->rgba[b] = static_cast<std::uint8_t>(b * 31 + static_cast<std::size_t>(i) * 7);
            expected.append(p->rgba.begin(), p->rgba.end());
            ASSERT_TRUE(video.write_frame(std::move(p), problem)) << problem;
        }
        ASSERT_TRUE(video.finish(problem)) << problem;
        EXPECT_TRUE(slurp(received) == expected);
    }
}

// A dead ffmpeg is an error of the encoding, not a SIGPIPE that ends this
// process, whether frames are copied or spliced into the pipe.
TEST(VideoEncoder, AnFfmpegThatDiesMidwayIsAProblemOnBothPaths) {
    probe::TempContent t;
    const fs::path ffmpeg =
        fake_ffmpeg(t.dir(), "head -c 5000 >/dev/null; echo 'gave up' >&2\nexit 1\n");
    for (const int size : {16, 64}) {
        SCOPED_TRACE(size);
        render::PicturePool pool;
        render::VideoEncoder video;
        std::string problem;
        ASSERT_TRUE(video.start(ffmpeg, t.outside() / "v.mp4", size, size, 10, problem));
        bool kept = true;
        for (int i = 0; i < 400 && kept; ++i)
            kept = video.write_frame(pool.take(size, size), problem);
        EXPECT_FALSE(kept && video.finish(problem));
        EXPECT_NE(problem.find("gave up"), std::string::npos) << problem;
        EXPECT_EQ(names_in(t.outside()), std::vector<std::string>{"content"});
    }
}

TEST(PicturePool, AHeldBufferIsNeverHandedOutAndALetGoOneIsReused) {
    render::PicturePool pool(1);
    auto a = pool.take(4, 2);
    EXPECT_EQ(a->rgba.size(), 32u);
    const std::uint8_t* a_pixels = a->rgba.data();
    auto b = pool.take(4, 2);
    EXPECT_NE(b->rgba.data(), a_pixels);
    a.reset();
    auto c = pool.take(4, 2);
    EXPECT_EQ(c->rgba.data(), a_pixels);
    // One spare is kept: b, let go after c, is not kept beside it.
    const std::uint8_t* b_pixels = b->rgba.data();
    b.reset();
    c.reset();
    EXPECT_EQ(pool.take(4, 2)->rgba.data(), b_pixels);
    // A picture may outlive its pool.
    std::shared_ptr<render::Picture> kept;
    {
        render::PicturePool gone;
        kept = gone.take(2, 2);
    }
    EXPECT_EQ(kept->rgba.size(), 16u);
}

TEST(VideoEncoder, APlantedPartialLinkIsNeverFollowed) {
    const auto ffmpeg = render::find_ffmpeg();
    if (!ffmpeg) GTEST_SKIP() << "no ffmpeg on PATH";
    probe::TempContent t;
    const fs::path out = t.outside() / "v.mp4", victim = t.outside() / "victim.txt";
    std::ofstream(victim) << "precious";
    fs::create_symlink(victim, out.string() + ".partial");
    EXPECT_EQ(encode(*ffmpeg, out), "");
    EXPECT_EQ(slurp(victim), "precious");
    EXPECT_GT(fs::file_size(out), 0u);
}

TEST(VideoEncoder, OnAFullDiskLeavesNoVideo) {
    const auto ffmpeg = render::find_ffmpeg();
    if (!ffmpeg) GTEST_SKIP() << "no ffmpeg on PATH";
    output_testing::SmallDisk disk(4);
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here";
    render::VideoEncoder video;
    std::string problem;
    ASSERT_TRUE(video.start(*ffmpeg, disk.folder() / "v.mp4", 64, 64, 10, problem)) << problem;
    std::vector<std::uint8_t> frame(64 * 64 * 4);
    bool kept = true;
    for (int i = 0; i < 60 && kept; ++i) {
        for (std::size_t b = 0; b < frame.size(); ++b)
            frame[b] =
                static_cast<std::uint8_t>((b * 7919 + static_cast<std::size_t>(i) * 104729) >> 3);
        kept = video.write_frame(frame, problem);
    }
    EXPECT_FALSE(kept && video.finish(problem));
    EXPECT_NE(problem.find("no video written"), std::string::npos) << problem;
    EXPECT_TRUE(names_in(disk.folder()).empty());
}

}  // namespace
