// Damaged camera input is reported, not passed off as a short clip: a clip
// that stops decoding before its count says at which frame, frame images
// are bounded on their header before decoding, a run with no readable frame
// fails, and `--show` keeps every frame at the first frame's size.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/videoio.hpp>

#include "app/cli/commands.hpp"
#include "app/cli/track_command.hpp"
#include "scenefile/temp_content.hpp"
#include "tracking/frame_source.hpp"
#include "tracking/image_header.hpp"
#include "tracking/synth/sequence.hpp"

namespace {

using tracking::FrameSource;

constexpr int kClipFrames = 30;

// A 30-frame MJPG clip whose bytes from a third of the way on are
// overwritten; false when this machine's OpenCV cannot write one.
bool write_damaged_clip(const std::filesystem::path& file) {
    {
        cv::VideoWriter writer(file.string(), cv::CAP_FFMPEG,
                               cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 30, {160, 120});
        if (!writer.isOpened()) return false;
        for (int i = 0; i < kClipFrames; ++i)
            writer.write(tracking::synth::make_background({160, 120}, static_cast<unsigned>(i)));
    }
    const auto size = static_cast<std::streamoff>(std::filesystem::file_size(file));
    std::fstream io(file, std::ios::in | std::ios::out | std::ios::binary);
    io.seekp(size / 3);
    const std::string junk(static_cast<std::size_t>(size - size / 3), '\x55');
    io.write(junk.data(), static_cast<std::streamsize>(junk.size()));
    return true;
}

TEST(DamagedClip, EndsWithAWarningNamingTheFrameAndTheFramesThatNeverCame) {
    probe::TempContent dir;
    const auto clip = dir.dir() / "clip.avi";
    if (!write_damaged_clip(clip)) GTEST_SKIP() << "no MJPG writer";
    FrameSource source = FrameSource::open_video(clip);
    ASSERT_EQ(source.count(), kClipFrames);  // what the container claims
    cv::Mat frame;
    std::string problem;
    while (source.next(frame, problem))
        ASSERT_TRUE(problem.empty() || frame.empty()) << problem;
    const int read = source.delivered();
    ASSERT_GT(read, 0);
    ASSERT_LT(read, kClipFrames);
    EXPECT_EQ(problem, "no frame could be decoded from here on: the clip ends " +
                           std::to_string(kClipFrames - read) + " frames short of the " +
                           std::to_string(kClipFrames) + " it claims");
    EXPECT_FALSE(source.next(frame, problem));  // said once
    EXPECT_EQ(problem, "");

    // `track` passes it on, at the frame where the clip stopped.
    app::TrackOptions o;
    o.video = clip;
    o.targets.push_back({"Pic", dir.dir() / "picture.png", 0.2f});
    cv::imwrite((dir.dir() / "picture.png").string(), tracking::synth::make_picture({400, 300}, 5));
    std::ostringstream out, err;
    ASSERT_EQ(app::run_track(o, out, err), app::kExitOk) << err.str();
    EXPECT_NE(err.str().find("warning: frame " + std::to_string(read) +
                             ": no frame could be decoded from here on"),
              std::string::npos)
        << err.str();
    EXPECT_EQ(out.str().substr(0, out.str().find(',')),
              std::to_string(read) + " frames of the 30 the clip claims");
}

// 600 frames of 32x32 whose blue is the frame number (mod 250), with the
// data of frames 10 to 539 overwritten in place: more bad frames in a row
// than the decoder tries before it gives up on a read.
bool write_clip_damaged_inside(const std::filesystem::path& file) {
    {
        cv::VideoWriter writer(file.string(), cv::CAP_FFMPEG,
                               cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 30, {32, 32});
        if (!writer.isOpened()) return false;
        for (int i = 0; i < 600; ++i)
            writer.write(cv::Mat(32, 32, CV_8UC3, cv::Scalar(i % 250, 128, 128)));
    }
    std::string bytes;
    {
        std::ifstream in(file, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The movie's chunks ("00dc", length, data) come first, then the index.
    std::size_t at = bytes.find("movi");
    for (int k = 0; k < 600 && (at = bytes.find("00dc", at)) != std::string::npos; ++k) {
        std::uint32_t n = 0;
        for (std::size_t i = 0; i < 4; ++i)
            n |= std::uint32_t{static_cast<unsigned char>(bytes[at + 4 + i])} << (8 * i);
        if (k >= 10 && k < 540)
            std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(at + 8), n, '\x55');
        at += 8 + n;
    }
    std::ofstream(file, std::ios::binary) << bytes;
    return true;
}

TEST(DamagedClip, ARunOfBadFramesIsSkippedAndTheFramesAfterItKeepTheirNumbers) {
    probe::TempContent dir;
    const auto clip = dir.dir() / "clip.avi";
    if (!write_clip_damaged_inside(clip)) GTEST_SKIP() << "no MJPG writer";
    FrameSource source = FrameSource::open_video(clip);
    cv::Mat frame;
    std::string problem;
    std::vector<std::string> problems;
    int after = 0;  // frames decoded after the damage
    while (source.next(frame, problem)) {
        if (!problem.empty()) problems.push_back(problem);
        if (frame.empty() || source.delivered() <= 540) continue;
        ++after;
        EXPECT_NEAR(frame.at<cv::Vec3b>(16, 16)[0], (source.delivered() - 1) % 250, 3)
            << "frame " << source.delivered() - 1;
    }
    EXPECT_EQ(source.delivered(), 600);
    // Seeking into the good frames right after the damage may land on more
    // damage; most of the 60 are found, each at its own number.
    EXPECT_GE(after, 30);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].rfind("could not be decoded, nor the ", 0), 0u) << problems[0];
    EXPECT_EQ(problem, "");
}

class FrameFolder : public ::testing::Test {
protected:
    FrameFolder() {
        cv::imwrite((dir.dir() / "picture.png").string(),
                    tracking::synth::make_picture({400, 300}, 5));
        options.images = dir.dir() / "frames";
        options.targets.push_back({"Pic", dir.dir() / "picture.png", 0.2f});
    }
    void frame(const std::string& name, cv::Size size) {
        std::filesystem::create_directories(dir.dir() / "frames");
        cv::imwrite((dir.dir() / "frames" / name).string(),
                    tracking::synth::make_background(size, 3));
    }
    int run() {
        out.str(""), err.str("");
        return app::run_track(options, out, err);
    }
    probe::TempContent dir;
    app::TrackOptions options;
    std::ostringstream out, err;
};

TEST_F(FrameFolder, NoReadableFrameIsAFailure) {
    dir.write("frames/a.png", "broken");
    dir.write("frames/b.jpg", "");
    EXPECT_EQ(run(), app::kExitFailed);
    EXPECT_NE(
        err.str().find("error: " + (dir.dir() / "frames").string() + ": no frame could be read\n"),
        std::string::npos)
        << err.str();
}

// A PNG header claiming 20000x20000 over a few bytes of data: refused on its
// header, never handed to the decoder (which would take 1.2 GB for it).
TEST_F(FrameFolder, AHugeFrameImageIsRefusedOnItsHeader) {
    std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x4e\x20\0\0\x4e\x20\x08\x02\0\0\0", 29);
    dir.write("frames/a.png", png + std::string(64, '\0'));
    frame("b.png", {640, 480});
    FrameSource source = FrameSource::open_images(dir.dir() / "frames");
    cv::Mat f;
    std::string problem;
    ASSERT_TRUE(source.next(f, problem));
    EXPECT_TRUE(f.empty());
    EXPECT_EQ(problem, (dir.dir() / "frames/a.png").string() +
                           ": an image of 20000x20000 pixels (expected at most 8192 on a side "
                           "and 33554432 pixels)");
    ASSERT_TRUE(source.next(f, problem));
    EXPECT_EQ(f.size(), cv::Size(640, 480));
    EXPECT_EQ(source.decoded(), 1);
}

TEST_F(FrameFolder, HeadersGiveTheSizeOfEveryFrameFormat) {
    for (const char* ext : {"png", "jpg", "bmp", "ppm", "pgm", "tif", "webp"}) {
        const std::string name = std::string("f.") + ext;
        frame(name, {321, 123});
        const auto path = dir.dir() / "frames" / name;
        if (!std::filesystem::exists(path)) continue;  // a codec this OpenCV lacks
        EXPECT_EQ(tracking::image_header_size(path), cv::Size(321, 123)) << ext;
    }
    dir.write("frames/x.png", "\x89PNG\r\n\x1a\n");  // cut short
    EXPECT_EQ(tracking::image_header_size(dir.dir() / "frames/x.png"), std::nullopt);
}

TEST_F(FrameFolder, ShowScalesFramesOfAnotherSizeToTheFirstWithAWarning) {
    frame("a.png", {640, 480});
    frame("b.png", {320, 240});
    frame("c.png", {640, 480});
    options.show = dir.dir() / "show.mp4";
    ASSERT_EQ(run(), app::kExitOk) << err.str();
    EXPECT_EQ(err.str(),
              "warning: frame 1: 320x240 frames are scaled to the first frame's "
              "640x480 in " +
                  options.show->string() + "\n");
    cv::VideoCapture shown(options.show->string(), cv::CAP_FFMPEG);
    ASSERT_TRUE(shown.isOpened());
    int frames = 0;
    for (cv::Mat f; shown.read(f); ++frames)
        EXPECT_EQ(f.size(), cv::Size(640, 480));
    EXPECT_EQ(frames, 3);
}

}  // namespace
