// The window's camera. A live camera as a frame source: a picture for each
// ask whatever the run's time, no claimed count, and an end that says the
// camera stopped, which closes the window with an error. A clip goes on
// from its next frame when a reload starts a new clock, and plays from its
// first when looped. A short clip opened as a capture stands in for the
// device.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include <opencv2/videoio.hpp>

#include "app/run/window_camera.hpp"
#include "scenefile/temp_content.hpp"
#include "tracking/frame_source.hpp"

namespace {

using tracking::FrameSource;

// A 30 fps clip of `frames` pictures.
std::filesystem::path clip_of(const probe::TempContent& dir, int frames) {
    const auto clip = dir.dir() / "camera.avi";
    {
        cv::VideoWriter writer(clip.string(), cv::CAP_FFMPEG,
                               cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 30.0, {64, 96});
        for (int i = 0; i < frames; ++i)
            writer.write(cv::Mat(96, 64, CV_8UC3, cv::Scalar(20 * i, 90, 90)));
    }
    return clip;
}

// A "camera" that delivers `frames` pictures, then none.
FrameSource camera_of(const probe::TempContent& dir, int frames) {
    const auto clip = clip_of(dir, frames);
    auto capture = std::make_unique<cv::VideoCapture>(clip.string(), cv::CAP_FFMPEG);
    return FrameSource::open_live(std::move(capture), "camera 7");
}

TEST(LiveCamera, DeliversUntilItStopsAndThenSaysSoOnce) {
    probe::TempContent dir;
    FrameSource camera = camera_of(dir, 3);
    EXPECT_TRUE(camera.live());
    EXPECT_EQ(camera.count(), 0);  // a camera claims no end
    EXPECT_EQ(camera.frame_size(), cv::Size(64, 96));
    cv::Mat frame;
    std::string problem;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(camera.next(frame, problem)) << i;
        EXPECT_FALSE(frame.empty()) << i;
        EXPECT_EQ(problem, "") << i;
    }
    EXPECT_FALSE(camera.next(frame, problem));
    EXPECT_EQ(problem, "stopped delivering pictures");
    EXPECT_FALSE(camera.next(frame, problem));  // never retried
    EXPECT_EQ(problem, "");
    EXPECT_EQ(camera.delivered(), 3);
}

// On the clip's clock a frame 0.01 s later shows the same picture; a live
// camera's next picture is shown whatever the time, even when it stands still.
TEST(LiveCamera, EachFrameTakesTheCamerasNextPictureWhateverItsTime) {
    probe::TempContent dir;
    app::ClipCamera camera(camera_of(dir, 3));
    std::string problem;
    for (const double time : {0.0, 0.01, 0.01}) {
        EXPECT_TRUE(camera.advance_to(time, problem)) << time;
        EXPECT_EQ(problem, "");
    }
    EXPECT_EQ(camera.index(), 2);
    EXPECT_FALSE(camera.advance_to(5.0, problem));
    EXPECT_TRUE(camera.ended());
    EXPECT_EQ(problem, "stopped delivering pictures");
}

// The tracker's smoothing is told how long a picture followed the one
// before: a live camera's as it came, not the rate it claims.
TEST(LiveCamera, APictureIntervalIsHowLongItCameAfterTheOneBefore) {
    probe::TempContent dir;
    app::ClipCamera camera(camera_of(dir, 3));
    std::string problem;
    ASSERT_TRUE(camera.advance_to(0.0, problem));
    EXPECT_DOUBLE_EQ(camera.picture_interval(), 1.0 / 30.0);  // the first: as claimed
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
    ASSERT_TRUE(camera.advance_to(0.0, problem));
    EXPECT_GE(camera.picture_interval(), 0.08);

    const probe::TempContent other;
    app::ClipCamera clip(FrameSource::open_video(clip_of(other, 3)));
    ASSERT_TRUE(clip.advance_to(0.0, problem));
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
    ASSERT_TRUE(clip.advance_to(1.0 / 30.0, problem));
    EXPECT_DOUBLE_EQ(clip.picture_interval(), 1.0 / 30.0);  // a clip's is its frame time
}

TEST(WindowCamera, ACameraThatStopsClosesTheWindowWithAnError) {
    probe::TempContent dir;
    app::WindowCamera camera({.device = 7, .clip = {}, .loop = false}, camera_of(dir, 2));
    std::ostringstream err;
    std::string problem;
    for (int frame = 0; frame < 2; ++frame) {
        camera.frames().advance_to(0.0, problem);
        EXPECT_EQ(camera.after_frame(0.0, err), app::WindowCamera::After::GoOn) << frame;
    }
    camera.frames().advance_to(0.0, problem);
    EXPECT_EQ(camera.after_frame(0.0, err), app::WindowCamera::After::Stopped);
    EXPECT_EQ(err.str(),
              "error: camera 7 stopped delivering pictures after 2 frames; closing the window\n");
}

// At 30 fps: at 1.0 s the clip shows frame 30; a reload's clock starts at 0
// with frame 31, and a clip looped at 5.0 s starts there with frame 0.
TEST(WindowCamera, AReloadGoesOnFromTheNextFrameAndALoopFromTheFirst) {
    probe::TempContent dir;
    const auto clip = clip_of(dir, 40);
    app::WindowCamera camera({.device = {}, .clip = clip, .loop = true});
    app::ClipCamera& frames = camera.frames();
    std::string problem;
    ASSERT_TRUE(frames.advance_to(1.0, problem)) << problem;
    EXPECT_EQ(frames.index(), 30);
    frames.rebase(0.0);
    EXPECT_TRUE(frames.advance_to(0.0, problem));
    EXPECT_EQ(frames.index(), 31);
    EXPECT_FALSE(frames.advance_to(0.03, problem));  // frame 32 is due at 1/30 s

    EXPECT_TRUE(frames.advance_to(1.0, problem));  // frames 32 to 39, then past the last
    EXPECT_TRUE(frames.ended());
    EXPECT_EQ(frames.index(), 39);
    std::ostringstream err;
    EXPECT_EQ(camera.after_frame(5.0, err), app::WindowCamera::After::GoOn);
    EXPECT_EQ(err.str(), "note: the clip " + clip.string() +
                             " ended after 40 frames (1.33 s); playing it again from its start "
                             "(--loop)\n");
    EXPECT_FALSE(frames.advance_to(4.99, problem));
    EXPECT_TRUE(frames.advance_to(5.0, problem));
    EXPECT_EQ(frames.index(), 0);
}

}  // namespace
