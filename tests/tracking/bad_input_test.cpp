// Bad input to the tracker: every problem is a TrackingError naming the file
// and what is wrong with it, or at run time an unusable frame that finds
// nothing. Nothing crashes.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "scenefile/temp_content.hpp"
#include "tracking/camera.hpp"
#include "tracking/error.hpp"
#include "tracking/frame_source.hpp"
#include "tracking/synth/sequence.hpp"
#include "tracking/tracker.hpp"

namespace {

using namespace tracking;

// The message of the TrackingError `fn` throws ("" when it throws none).
template <class F>
std::string error_of(F&& fn) {
    // Only a TrackingError is turned into text. Any other exception leaves this helper and
    // GoogleTest reports the test as failed, so a raw OpenCV exception cannot pass for a proper
    // refusal.
    try {
        fn();
    } catch (const TrackingError& e) {
        return e.what();
    }
    return "";
}

// One unreadable target image. The expected text leaves out the path because the temporary folder
// is known only when the test runs.
struct FileCase {
    const char* name;
    const char* file;
    const char* bytes;     // nullptr: the file does not exist
    const char* expected;  // the message after "<path>: "
};

// GoogleTest builds a new fixture for each parameter, so every case gets its own folder and no
// file of an earlier case can be found by the "Missing" one.
class BadFiles : public ::testing::TestWithParam<FileCase> {
protected:
    probe::TempContent dir;
    std::filesystem::path write(const FileCase& c) {
        // A null pointer and an empty string differ here: null writes nothing, "" creates a file
        // without content. The bytes travel as a C string, so what is written ends at the first
        // zero byte.
        if (c.bytes != nullptr) dir.write(c.file, c.bytes);
        return dir.dir() / c.file;
    }
};

TEST_P(BadFiles, TargetImagesAreRefusedNamingTheFile) {
    const auto path = write(GetParam());
    // The whole message is compared, so the path prefix, the separator and the wording are all
    // fixed by this test.
    EXPECT_EQ(error_of([&] { load_target("T", path, 0.1f, {}); }),
              path.string() + ": " + GetParam().expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Images, BadFiles, ::testing::Values(
    FileCase{"Missing", "none.png", nullptr, "no such image file"},
    FileCase{"Text", "notes.png", "hello", "not a readable image"},
    FileCase{"TruncatedPng", "cut.png", "\x89PNG\r\n\x1a\n\0\0\0\rIHDR", "not a readable image"},
    FileCase{"Empty", "empty.jpg", "", "not a readable image"}),
    [](const auto& test) { return std::string(test.param.name); });
// clang-format on

TEST(BadTargets, FeaturelessTinyAndWidthlessPicturesAreRefused) {
    // At 400 x 300 the flat picture is well above the minimum size, which leaves the missing
    // texture as the only reason to refuse it.
    const cv::Mat flat(300, 400, CV_8U, cv::Scalar(128));
    EXPECT_EQ(error_of([&] { make_target("T", flat, 0.1f, {}, "flat.png"); }),
              "flat.png: target has too little texture (0 features, expected at least 30)");
    // Both sides are below 32. A picture this small must be reported for its size, not for the few
    // features it could give.
    const cv::Mat tiny = synth::make_picture({20, 16}, 1);
    EXPECT_EQ(error_of([&] { make_target("T", tiny, 0.1f, {}, "tiny.png"); }),
              "tiny.png: target image is 20x16 pixels, expected at least 32 on each side");
    // The same picture is used with three widths, so only the width can decide. The last call,
    // with 0.1, is the control showing that the picture itself is accepted.
    const cv::Mat good = synth::make_picture({400, 300}, 1);
    EXPECT_NE(error_of([&] { make_target("T", good, 0.0f, {}, "zero.png"); }), "");
    // NaN compares false with everything, so a plain "width <= 0" check would let it through. It
    // needs a case apart from zero.
    EXPECT_NE(error_of([&] { make_target("T", good, NAN, {}, "nan.png"); }), "");
    EXPECT_EQ(error_of([&] { make_target("T", good, 0.1f, {}, "good.png"); }), "");
}

// One calibration file, put together from its parts by the test below.
struct CalibrationCase {
    const char* name;
    // An empty string leaves the camera_matrix entry out of the file altogether.
    const char* matrix;  // the nine values of camera_matrix
    // Whole YAML lines written ahead of the matrix, each ending in its own newline so that the
    // next key starts on a new line.
    const char* extra;
    // A part of the message is enough here, as the full text may also carry the values found.
    const char* expected;
};

class BadCalibration : public ::testing::TestWithParam<CalibrationCase> {};

TEST_P(BadCalibration, IsRefusedNamingTheFileAndTheValue) {
    const CalibrationCase& c = GetParam();
    probe::TempContent dir;
    // OpenCV's FileStorage recognises a YAML file by this header. Without it each case would fail
    // as unreadable before its values were looked at.
    std::string text = "%YAML:1.0\n---\n";
    text += c.extra;
    if (*c.matrix != '\0')
        text += std::string(
                    "camera_matrix: !!opencv-matrix\n   rows: 3\n   cols: 3\n   dt: d\n"
                    "   data: [ ") +
                c.matrix + " ]\n";
    dir.write("cam.yml", text);
    const auto path = dir.dir() / "cam.yml";
    const std::string message = error_of([&] { Camera::from_file(path); });
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // message begins with the path.
    EXPECT_EQ(message.rfind(path.string() + ": ", 0), 0u) << message;
    EXPECT_NE(message.find(c.expected), std::string::npos) << message;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Files, BadCalibration, ::testing::Values(
    CalibrationCase{"NoMatrix", "", "image_width: 640\n", "expected a camera_matrix, found none"},
    CalibrationCase{"ZeroFocal", "0., 0., 320., 0., 500., 240., 0., 0., 1.", "", "expected focal lengths > 0"},
    CalibrationCase{"NegativeFocal", "-500., 0., 320., 0., -500., 240., 0., 0., 1.", "", "expected focal lengths > 0"},
    CalibrationCase{"CentreOutside", "500., 0., 900., 0., 500., 240., 0., 0., 1.", "image_width: 640\nimage_height: 480\n", "principal point inside"},
    CalibrationCase{"NegativeCentre", "500., 0., -5., 0., 500., 240., 0., 0., 1.", "", "principal point inside"},
    CalibrationCase{"Squashed", "500., 0., 320., 0., 50., 240., 0., 0., 1.", "", "differ more than any camera's"},
    CalibrationCase{"NotANumber", ".nan, 0., 320., 0., 500., 240., 0., 0., 1.", "", "non-finite"}),
    [](const auto& test) { return std::string(test.param.name); });
// clang-format on

TEST(BadCalibration, UnreadableFileAndTheShippedCalibration) {
    probe::TempContent dir;
    dir.write("garbage.yml", "\x01\x02 not yaml {{{");
    const auto garbage = dir.dir() / "garbage.yml";
    EXPECT_EQ(error_of([&] { Camera::from_file(garbage); }),
              garbage.string() + ": not a readable calibration file");
    // A pinhole focal length is half the image width over the tangent of half the angle. It grows
    // without bound at 0 degrees and falls to zero at 180, so both ends of the range are refused.
    EXPECT_NE(error_of([] { Camera::from_fov(0); }), "");
    EXPECT_NE(error_of([] { Camera::from_fov(180); }), "");
    const std::filesystem::path shipped =
        "/usr/share/doc/opencv-doc/examples/data/left_intrinsics.yml";
    // The sample file comes with a system package. Where that is not installed the test ends here
    // and passes on the checks above.
    if (!std::filesystem::exists(shipped)) return;
    const Camera camera = Camera::from_file(shipped);
    EXPECT_NEAR(camera.matrix({640, 480})(0, 0), 535.9, 0.1);
    // Twice the calibrated width doubles the horizontal centre: about 342.3 at 640 px becomes
    // 684.6 at 1280 px.
    EXPECT_NEAR(camera.matrix({1280, 960})(0, 2), 684.6, 0.1);  // scaled to the frame
}

TEST(BadFrames, UnusableFramesCountAsMissesAndSayWhy) {
    TrackerSettings s;
    // One tracker takes all the bad frames in turn without a reset, so each case also shows that
    // the one before left it usable.
    Tracker tracker({make_target("A", synth::make_picture({400, 300}, 1), 0.2f, s, "A")}, s);
    // clang-format off
    const struct { const char* name; cv::Mat frame; const char* error; } cases[] = {
        {"empty", cv::Mat(), "empty frame"},
        {"zero rows", cv::Mat(0, 640, CV_8UC3), "empty frame"},
        {"float", cv::Mat(480, 640, CV_32F, cv::Scalar(0.5)), "expected an 8-bit grey or colour frame"},
        {"two channels", cv::Mat(480, 640, CV_8UC2, cv::Scalar(1, 2)), "expected an 8-bit grey or colour frame"},
        {"one pixel", cv::Mat(1, 1, CV_8UC3, cv::Scalar(9, 9, 9)), "frame of 1x1 pixels is too small to search (expected at least 64 on each side)"},
        {"thin", cv::Mat(2, 640, CV_8U, cv::Scalar(9)), "frame of 640x2 pixels is too small to search (expected at least 64 on each side)"},
    };
    // clang-format on
    for (const auto& c : cases) {
        // Bad frames are reported in the result instead of thrown, so a live run can go on with
        // the next frame. The "thin" case is wide enough but only 2 px high: one short side
        // suffices for refusal.
        const FrameResult& r = tracker.process(c.frame, 1 / 30.0);
        EXPECT_EQ(r.error, c.error) << c.name;
        EXPECT_FALSE(r.targets[0].located) << c.name;
    }
}

TEST(BadFrames, VideosAndFoldersThatCannotBeReadAreNamed) {
    probe::TempContent dir;
    // The extension promises a video and the content is plain text, so the refusal must come from
    // trying to open it.
    dir.write("clip.mp4", "this is not a video at all");
    dir.write("frames/readme.txt", "no images here");
    const auto clip = dir.dir() / "clip.mp4";
    EXPECT_EQ(error_of([&] { FrameSource::open_video(clip); }),
              clip.string() + ": not a readable video");
    EXPECT_EQ(error_of([&] { FrameSource::open_video(dir.dir() / "none.mp4"); }),
              (dir.dir() / "none.mp4").string() + ": no such video file");
    // The folder exists and is not empty. Only its lack of image files makes it an error.
    EXPECT_EQ(error_of([&] { FrameSource::open_images(dir.dir() / "frames"); }),
              (dir.dir() / "frames").string() + ": folder holds no image files");

    // A folder with a corrupt image among good ones: the bad one is named, the rest read.
    dir.write("seq/b.png", "broken");
    // imwrite creates no folders, so it relies on the write of b.png having made "seq" first. That
    // order also creates b before a, while the reads below expect the order of the names.
    cv::imwrite((dir.dir() / "seq/a.png").string(), cv::Mat(8, 8, CV_8UC3, cv::Scalar(1, 2, 3)));
    cv::imwrite((dir.dir() / "seq/c.png").string(), cv::Mat(8, 8, CV_8UC3, cv::Scalar(1, 2, 3)));
    FrameSource seq = FrameSource::open_images(dir.dir() / "seq");
    cv::Mat frame;
    std::string problem;
    ASSERT_TRUE(seq.next(frame, problem));
    EXPECT_FALSE(frame.empty());
    // A corrupt image still returns true, with an empty frame and the reason in the second
    // argument. Callers must check the frame, because false means only that the sequence has
    // ended.
    ASSERT_TRUE(seq.next(frame, problem));
    EXPECT_TRUE(frame.empty());
    EXPECT_EQ(problem, (dir.dir() / "seq/b.png").string() + ": not a readable image");
    ASSERT_TRUE(seq.next(frame, problem));
    EXPECT_FALSE(frame.empty());
    EXPECT_FALSE(seq.next(frame, problem));
}

}  // namespace
