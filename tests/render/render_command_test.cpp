// `arprint render`: frames as PNGs, the MP4 through ffmpeg, and what
// happens when ffmpeg is missing or fails.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "render/video_encoder.hpp"
#include "tests/output/read_back.hpp"
#include "tests/render/render_fixture.hpp"
#include "tests/scenefile/temp_content.hpp"
#include "tests/support/shell_command.hpp"

namespace {

namespace fs = std::filesystem;

using Outcome = testing_support::CommandOutcome;
using testing_support::quote;

// `path_env` empty keeps PATH as it is.
Outcome render_demo(const fs::path& scratch, const std::string& extra,
                    const std::string& path_env = "", const std::string& size = "36x64",
                    const std::string& script = "fps 10\nend 0.5\n") {
    // Writes the script into the scratch folder and runs the real program on the demo content,
    // with frames going to scratch/frames. A second call with the same scratch folder reuses both
    // paths, so results must be read before the next run.
    std::ofstream(scratch / "s.session") << script;
    // PATH is replaced through env for the rendering process alone, so the test's own lookups are
    // not affected.
    const std::string command = (path_env.empty() ? "" : "env PATH=" + quote(path_env) + " ") +
                                quote(ARPRINT_BINARY) + " render " +
                                quote(render_testing::demo_content()) + " --script " +
                                quote(scratch / "s.session") + " --out " +
                                quote(scratch / "frames") + " --size " + size + " --quiet " + extra;
    return testing_support::run_captured(command, scratch);
}

std::size_t pngs_in(const fs::path& dir) {
    std::size_t n = 0;
    for (const auto& e : fs::directory_iterator(dir))
        n += e.path().extension() == ".png";
    return n;
}

TEST(RenderCommand, WritesEveryFrameAndAVideo) {
    probe::TempContent scratch;
    const fs::path video = scratch.outside() / "out.mp4";
    const Outcome r = render_demo(scratch.outside(), "--video " + quote(video));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(pngs_in(scratch.outside() / "frames"), 6u);  // frames 0..5 at 10 fps up to 0.5 s
    render::Picture first;
    std::string problem;
    ASSERT_TRUE(render::read_png(scratch.outside() / "frames/frame_000000.png", first, problem));
    EXPECT_EQ(first.width, 36);
    EXPECT_EQ(first.height, 64);
    EXPECT_GT(fs::file_size(video), 0u);
    EXPECT_FALSE(fs::exists(scratch.outside() / "out.mp4.partial"));
}

// The walk to scanning at 10 fps; Target_A (whose content chimes) is found
// at 9.5 s, frame 95.
std::string found_at_9_5(const std::string& before) {
    // The extra script lines go in after the last click and before the picture is found, so they
    // should carry a time between 9 and 9.5 s to keep the script in order.
    return "fps 10\nat 5 click Canvas/Panel_0/Next\nat 6 click Canvas/Panel_1/Next\n"
           "at 7 click Canvas/Panel_2/Next\nat 8 click Canvas/Panel_3/Next\n"
           "at 9 click Canvas/Panel_4/Next\n" +
           before + "at 9.5 found Target_A\nat 9.5 expect active Target_A/Content\nend 10.4\n";
}

// The loudest sample of the MP4's sound between `from` and `to` seconds.
int loudest(const fs::path& video, double from, double to, const fs::path& scratch) {
    // The sound is decoded to bare 16-bit mono samples at 48000 per second, so a time converts
    // directly to a byte offset without a header to skip.
    const fs::path raw = scratch / "sound.raw";
    const std::string decode =
        "ffmpeg -v error -i " + quote(video) + " -vn -f s16le -ac 1 -ar 48000 -y " + quote(raw);
    if (testing_support::run_captured(decode, scratch).code != 0) return -1;
    const std::string pcm = output_testing::slurp(raw);
    int peak = 0;
    // The time is cut to a whole sample before doubling, so reading starts on a sample boundary:
    // 9.5 s is sample 456000, at byte 912000. Testing i + 1 keeps the two-byte read inside the
    // data when the sound is shorter than asked.
    for (auto i = static_cast<std::size_t>(from * 48000) * 2;
         i + 1 < pcm.size() && i < static_cast<std::size_t>(to * 48000) * 2; i += 2) {
        // Low byte first: the bytes 0x34 and 0x12 give 0x1234. Going through unsigned char keeps a
        // byte of 0x80 or more from being sign-extended over the other half.
        const auto v = static_cast<std::int16_t>(static_cast<unsigned char>(pcm[i]) |
                                                 static_cast<unsigned char>(pcm[i + 1]) << 8);
        // Widened to int first, because the negation of -32768 does not fit in 16 bits.
        peak = std::max(peak, std::abs(static_cast<int>(v)));
    }
    return peak;
}

TEST(RenderCommand, TheVideosSoundTrackChimesWhenAPictureIsFoundUnlessSoundIsOff) {
    if (!render::find_ffmpeg()) GTEST_SKIP() << "no ffmpeg on PATH";
    struct Case {
        const char* before;
        bool heard;
    };
    // The two runs differ by a single script line that turns the sound off, so the chime's absence
    // in the second can be put down to that line.
    for (const Case c :
         {Case{"", true}, Case{"at 9 call Canvas#MainUIManager.SoundOff\n", false}}) {
        probe::TempContent scratch;
        const fs::path video = scratch.outside() / "out.mp4";
        const Outcome r = render_demo(scratch.outside(), "--video " + quote(video), "", "36x64",
                                      found_at_9_5(c.before));
        ASSERT_EQ(r.code, 0) << r.err;
        const Outcome probe = testing_support::run_captured(
            "ffprobe -v error -show_entries stream=codec_type,codec_name,nb_frames -of csv=p=0 " +
                quote(video),
            scratch.outside());
        // Frames 0 to 104 at 10 fps reach 10.4 s, which makes 105. The sound track must be there
        // in both cases, even when it is silent.
        EXPECT_NE(probe.out.find("h264,video,105\n"), std::string::npos) << probe.out;
        EXPECT_NE(probe.out.find("aac,audio,"), std::string::npos) << probe.out;
        // Lossy coding leaves faint noise and can spread a sound slightly forward in time, so
        // silence means a peak below 30 and the window ends 0.05 s before the chime is due.
        EXPECT_LT(loudest(video, 0.0, 9.45, scratch.outside()), 30) << c.before;
        const int chime = loudest(video, 9.5, 9.8, scratch.outside());
        // A chime must exceed 8000, about a quarter of the 16-bit range, far above the noise
        // allowed for silence. With sound off the same window must stay at or below it.
        EXPECT_EQ(chime > 8000, c.heard) << c.before << chime;
    }
}

TEST(RenderCommand, WithoutFfmpegSaysSoAndStillWritesFrames) {
    probe::TempContent scratch;
    // An existing but empty folder serves as the whole PATH, so ffmpeg cannot be found even on a
    // machine that has it.
    fs::create_directories(scratch.outside() / "empty-bin");
    const Outcome r =
        render_demo(scratch.outside(), "--video " + quote(scratch.outside() / "v.mp4"),
                    (scratch.outside() / "empty-bin").string());
    // A missing ffmpeg is reported but is not a failure, and all six frames are still written. An
    // ffmpeg that runs and fails gives exit code 1 instead, as the next test shows.
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("ffmpeg is not on PATH, so no video is made"), std::string::npos) << r.err;
    EXPECT_EQ(pngs_in(scratch.outside() / "frames"), 6u);
    EXPECT_FALSE(fs::exists(scratch.outside() / "v.mp4"));
}

TEST(RenderCommand, AFailingFfmpegLeavesNoVideoFile) {
    probe::TempContent scratch;
    const fs::path bin = scratch.outside() / "bin";
    fs::create_directories(bin);
    std::ofstream(bin / "ffmpeg") << "#!/bin/sh\nexit 3\n";
    fs::permissions(bin / "ffmpeg", fs::perms::owner_all);
    const Outcome r =
        render_demo(scratch.outside(), "--video " + quote(scratch.outside() / "v.mp4"),
                    bin.string() + ":/usr/bin:/bin");
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_NE(r.err.find("ffmpeg"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(scratch.outside() / "v.mp4"));
    // Neither the finished name nor the temporary one may remain, so a leftover cannot be mistaken
    // for a usable video.
    EXPECT_FALSE(fs::exists(scratch.outside() / "v.mp4.partial"));
}

TEST(RenderCommand, RefusesABadSize) {
    probe::TempContent scratch;
    const Outcome r = render_demo(scratch.outside(), "", "", "0x10");
    // Exit code 2 marks a usage error, as opposed to 1 for a run that started and then failed. A
    // width of 0 is just below the smallest size allowed.
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("expected WIDTHxHEIGHT with each from 1 to 8192, found \"0x10\""),
              std::string::npos)
        << r.err;
}

// The onboarding's buttons are laid out clear of the insets: the first
// panel, at 5 s, drawn with and without them differs.
TEST(RenderCommand, SafeAreaInsetsMoveTheMarkedUiAndBadOnesAreUsageErrors) {
    probe::TempContent scratch;
    const std::string script = "fps 10\nend 5\n";
    // Renders frame 50 alone, which is 5 s at 10 fps, and returns the PNG's bytes. Each call
    // overwrites the same file, so its contents are read before the next one. It uses EXPECT
    // because the ASSERT macros cannot be used in a function that returns a value.
    const auto frame_50 = [&](const std::string& insets) {
        const Outcome r =
            render_demo(scratch.outside(), "--frames 50..50 " + insets, "", "180x320", script);
        EXPECT_EQ(r.code, 0) << insets << r.err;
        return output_testing::slurp(scratch.outside() / "frames/frame_000050.png");
    };
    const std::string plain = frame_50(""), zero = frame_50("--safe-area 0,0,0,0");
    // Zero insets must give the same bytes as no option at all, so the difference tested next
    // comes from the inset values and not from the option being present.
    EXPECT_EQ(plain, zero);
    EXPECT_NE(plain, frame_50("--safe-area 40,0,30.5,0"));
    // clang-format off
    const struct { const char* insets; const char* says; } bad[] = {
        {"1,2,3", "expected TOP,RIGHT,BOTTOM,LEFT in pixels, each from 0 to 8192, found \"1,2,3\""},
        {"1,2,3,4,5", "found \"1,2,3,4,5\""},
        {"-1,0,0,0", "found \"-1,0,0,0\""},
        {"nan,0,0,0", "found \"nan,0,0,0\""},
        {"1,,2,3", "found \"1,,2,3\""},
        {"8193,0,0,0", "found \"8193,0,0,0\""},
        {"200,0,120,0", "--safe-area: expected insets that leave part of the 180x320 picture, found 200,0,120,0"},
        {"0,90,0,90", "found 0,90,0,90"},
    };
    // clang-format on
    for (const auto& c : bad) {
        // The first six values fail on their own form: count, sign, number or range. The last two
        // are well formed but leave nothing of the picture: 200 + 120 = 320 uses up the height and
        // 90 + 90 = 180 the width.
        const Outcome r = render_demo(scratch.outside(), std::string("--safe-area ") + c.insets, "",
                                      "180x320", script);
        EXPECT_EQ(r.code, 2) << c.insets;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.insets << ": " << r.err;
    }
}

TEST(RenderCommand, FailsOnAFailedExpectationLikePlay) {
    probe::TempContent scratch;
    // The expectation stands on the script's second line, which is the 2 in "s.session:2". No
    // object is called Nowhere, so the single expectation fails and the program exits with 1
    // instead of the usage code 2.
    const Outcome r = render_demo(scratch.outside(), "", "", "36x64",
                                  "fps 10\nat 0.2 expect active Nowhere\nend 0.3\n");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("s.session:2: expected active Nowhere"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("failed: 1 of 1 expectations"), std::string::npos) << r.err;
}

}  // namespace
