// A live camera as a frame source: a picture for each ask whatever the
// run's time, no claimed count, and an end that says the camera stopped.
// A short clip opened as a capture stands in for the device.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <opencv2/videoio.hpp>

#include "app/run/clip_camera.hpp"
#include "scenefile/temp_content.hpp"
#include "tracking/frame_source.hpp"

namespace {

using tracking::FrameSource;

// A "camera" that delivers `frames` pictures, then none.
FrameSource camera_of(const probe::TempContent& dir, int frames) {
    const auto clip = dir.dir() / "camera.avi";
    {
        cv::VideoWriter writer(clip.string(), cv::CAP_FFMPEG,
                               cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 30.0, {64, 96});
        for (int i = 0; i < frames; ++i)
            writer.write(cv::Mat(96, 64, CV_8UC3, cv::Scalar(20 * i, 90, 90)));
    }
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

}  // namespace
