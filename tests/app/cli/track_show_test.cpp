// `arprint track --show` is claimed before any frame is read: it never
// replaces the clip, a frame of the folder, the calibration or a target
// picture, and it is written through the MP4 encoder.

#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/videoio.hpp>

#include "app/cli/command.hpp"
#include "render/video_encoder.hpp"
#include "scenefile/temp_content.hpp"
#include "support/shell_command.hpp"
#include "support/track_call.hpp"
#include "tracking/synth/sequence.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::slurp;

// A clip of six frames and their folder, with the picture in view.
class TrackShow : public ::testing::Test, protected testing_support::TrackCall {
protected:
    // Each of the six PNGs and each clip frame is the sequence's one static image, at 320x240 and,
    // in the clip, 10 fps. The clip writer is local to this constructor, so its destructor
    // finishes the AVI before a test body opens it.
    TrackShow() {
        const cv::Mat picture = tracking::synth::make_picture({400, 300}, 5);
        cv::imwrite((dir.dir() / "picture.png").string(), picture);
        const tracking::synth::Sequence seq(picture, tracking::synth::Condition::Static, 1,
                                            {320, 240}, 5);
        fs::create_directories(dir.dir() / "frames");
        cv::VideoWriter clip((dir.dir() / "clip.avi").string(),
                             cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 10, {320, 240});
        for (int i = 0; i < 6; ++i) {
            cv::imwrite((dir.dir() / "frames" / ("f" + std::to_string(i) + ".png")).string(),
                        seq.frame(0).image);
            clip.write(seq.frame(0).image);
        }
        // Just a YAML header with no camera matrix. Only the refusal test passes it as the
        // calibration, and every run there is expected to fail.
        std::ofstream(dir.dir() / "camera.yml") << "%YAML:1.0\n";
        options.targets.push_back({"Pic", dir.dir() / "picture.png", 0.2f});
        options.cache.reset();
    }
    probe::TempContent dir;
};

TEST_F(TrackShow, NeverReplacesAnInput) {
    struct Case {
        const char* show;
        bool images;       // read the frames folder rather than the clip
        const char* what;  // the input named in the refusal
    };
    // The frames/new.mp4 case names a file that does not exist: any path inside the --images
    // folder is refused, not just one that would overwrite a frame.
    const Case cases[] = {
        {"clip.avi", false, "found the --video clip"},
        {"frames/f0.png", true, "expected a path outside the --images folder"},
        {"frames/new.mp4", true, "expected a path outside the --images folder"},
        {"camera.yml", false, "found the --calibration file"},
        {"picture.png", false, "found the picture of target \"Pic\""},
    };
    for (const Case& c : cases) {
        // The cases share one options object, so both inputs are cleared first; otherwise the clip
        // of one case would still be set when the next selects the frames folder.
        options.video.reset(), options.images.reset();
        (c.images ? options.images : options.video) =
            c.images ? dir.dir() / "frames" : dir.dir() / "clip.avi";
        options.calibration = dir.dir() / "camera.yml";
        const fs::path show = dir.dir() / c.show;
        // Empty here stands for a file that does not exist, which the last check of the loop
        // relies on. That holds because each input that does exist has some content, even
        // camera.yml with its header.
        const std::string before = slurp(show);
        options.show = show;
        EXPECT_EQ(run(), app::kExitFailed) << c.show;
        // Finding the text with rfind at position 0 is a starts-with test, so the error line must
        // begin with the flag and the refused path.
        EXPECT_EQ(err.str().rfind("error: --show " + show.string() + ": ", 0), 0u) << err.str();
        EXPECT_NE(err.str().find(c.what), std::string::npos) << err.str();
        EXPECT_EQ(out.str(), "");
        EXPECT_EQ(slurp(show), before) << c.show;
        EXPECT_EQ(fs::exists(show), !before.empty()) << c.show;
    }
}

TEST_F(TrackShow, WritesTheVideoThroughTheEncoder) {
    if (!render::find_ffmpeg()) GTEST_SKIP() << "no ffmpeg";
    options.video = dir.dir() / "clip.avi";
    options.show = dir.outside() / "show.mp4";
    ASSERT_EQ(run(), app::kExitOk) << err.str();
    cv::VideoCapture shown(options.show->string(), cv::CAP_FFMPEG);
    ASSERT_TRUE(shown.isOpened());
    int frames = 0;
    // The loop ends when read() finds no further frame. Six frames went into the clip, so a
    // dropped or doubled one shows in the count.
    for (cv::Mat f; shown.read(f); ++frames)
        EXPECT_EQ(f.size(), cv::Size(320, 240));
    EXPECT_EQ(frames, 6);
    // The video is written beside the content folder, so a temporary file left there by the
    // encoder would make three entries instead of two.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.outside()), fs::directory_iterator()), 2)
        << "only the content folder and the video";
}

}  // namespace
