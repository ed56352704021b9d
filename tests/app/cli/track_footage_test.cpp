// `arprint track` on frames as cameras and tools deliver them: grey, 16-bit,
// with alpha, turned by an EXIF tag or a clip's rotation, as a video at 30
// and 60 fps.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include "app/cli/commands.hpp"
#include "app/cli/track_command.hpp"
#include "render/video_encoder.hpp"
#include "scenefile/temp_content.hpp"
#include "support/case_name.hpp"
#include "tracking/quad.hpp"
#include "tracking/synth/sequence.hpp"

namespace {

namespace synth = tracking::synth;

// A JPEG's bytes with an Exif block whose orientation tag is `orientation`
// (6: the stored pixels are shown turned a quarter clockwise).
std::vector<uchar> with_orientation(const std::vector<uchar>& jpeg, std::uint16_t orientation) {
    const std::vector<uchar> exif{0xFF,
                                  0xE1,
                                  0x00,
                                  0x22,
                                  'E',
                                  'x',
                                  'i',
                                  'f',
                                  0x00,
                                  0x00,  // APP1, 34 bytes
                                  'M',
                                  'M',
                                  0x00,
                                  0x2A,
                                  0x00,
                                  0x00,
                                  0x00,
                                  0x08,  // big-endian TIFF
                                  0x00,
                                  0x01,  // one entry:
                                  0x01,
                                  0x12,
                                  0x00,
                                  0x03,
                                  0x00,
                                  0x00,
                                  0x00,
                                  0x01,  // orientation, a short
                                  uchar(orientation >> 8),
                                  uchar(orientation & 0xFF),
                                  0x00,
                                  0x00,
                                  0x00,
                                  0x00,
                                  0x00,
                                  0x00};                     // no next IFD
    std::vector<uchar> out(jpeg.begin(), jpeg.begin() + 2);  // SOI
    out.insert(out.end(), exif.begin(), exif.end());
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

// How a frame is stored: its file name's extension and its bytes.
struct Storage {
    const char* name;
    const char* extension;
    std::vector<uchar> (*encode)(const cv::Mat& bgr);
};

std::vector<uchar> png_of(const cv::Mat& image) {
    std::vector<uchar> bytes;
    cv::imencode(".png", image, bytes);
    return bytes;
}

// `bgr` through the colour conversion `code` (none: -1), at `depth`.
cv::Mat stored(const cv::Mat& bgr, int code, int depth) {
    cv::Mat out = bgr;
    if (code >= 0) cv::cvtColor(bgr, out, code);
    out.convertTo(out, depth, depth == CV_16U ? 257.0 : 1.0);
    return out;
}

std::vector<uchar> grey_png(const cv::Mat& bgr) {
    return png_of(stored(bgr, cv::COLOR_BGR2GRAY, CV_8U));
}
std::vector<uchar> colour_png_16(const cv::Mat& bgr) {
    return png_of(stored(bgr, -1, CV_16U));
}
std::vector<uchar> grey_png_16(const cv::Mat& bgr) {
    return png_of(stored(bgr, cv::COLOR_BGR2GRAY, CV_16U));
}
std::vector<uchar> png_with_alpha(const cv::Mat& bgr) {
    return png_of(stored(bgr, cv::COLOR_BGR2BGRA, CV_8U));
}

// Stored turned a quarter anticlockwise, with the tag that turns it back.
std::vector<uchar> turned_jpeg(const cv::Mat& bgr) {
    cv::Mat turned;
    cv::rotate(bgr, turned, cv::ROTATE_90_COUNTERCLOCKWISE);
    std::vector<uchar> jpeg;
    cv::imencode(".jpg", turned, jpeg, {cv::IMWRITE_JPEG_QUALITY, 95});
    return with_orientation(jpeg, 6);
}

class TrackFootage : public ::testing::TestWithParam<Storage> {};

std::vector<nlohmann::json> json_lines(const std::string& out) {
    std::vector<nlohmann::json> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        lines.push_back(nlohmann::json::parse(line));
    return lines;
}

// Runs the command with --json on `o`; its lines.
std::vector<nlohmann::json> tracked(app::TrackOptions o) {
    o.json = true;
    std::ostringstream out, err;
    EXPECT_EQ(app::run_track(o, out, err), app::kExitOk) << err.str();
    return json_lines(out.str());
}

tracking::Quad corners_of(const nlohmann::json& line) {
    tracking::Quad q;
    for (std::size_t k = 0; k < 4; ++k)
        q[k] = {line["corners"][k][0].get<float>(), line["corners"][k][1].get<float>()};
    return q;
}

TEST_P(TrackFootage, IsFoundWhereThePictureIs) {
    probe::TempContent dir;
    const cv::Mat picture = synth::make_picture({400, 300}, 8);
    cv::imwrite((dir.dir() / "picture.png").string(), picture);
    const synth::Sequence seq(picture, synth::Condition::Static, 1, {640, 480}, 8);
    const synth::SynthFrame frame = seq.frame(0);
    std::filesystem::create_directories(dir.dir() / "frames");
    const std::vector<uchar> bytes = GetParam().encode(frame.image);
    for (int i = 0; i < 4; ++i)
        dir.write("frames/f" + std::to_string(i) + GetParam().extension,
                  std::string(bytes.begin(), bytes.end()));
    app::TrackOptions o;
    o.images = dir.dir() / "frames";
    o.targets.push_back({"Pic", dir.dir() / "picture.png", 0.2f});
    o.json = true;
    std::ostringstream out, err;
    ASSERT_EQ(app::run_track(o, out, err), app::kExitOk) << err.str();
    EXPECT_EQ(err.str(), "");
    const auto lines = json_lines(out.str());
    ASSERT_EQ(lines.size(), 4u);
    for (std::size_t i = 1; i < 4; ++i) {
        EXPECT_EQ(lines[i]["state"], "found") << i;
        ASSERT_TRUE(lines[i]["corners"].is_array()) << i;
        EXPECT_LT(tracking::mean_corner_error(corners_of(lines[i]), *frame.truth), 2.0) << i;
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Frames, TrackFootage, ::testing::Values(
    Storage{"GreyPng", ".png", grey_png},
    Storage{"ColourPng16Bit", ".png", colour_png_16},
    Storage{"GreyPng16Bit", ".png", grey_png_16},
    Storage{"PngWithAlpha", ".png", png_with_alpha},
    Storage{"JpegTurnedByItsExifTag", ".jpg", turned_jpeg}),
    testing_support::CaseName{});
// clang-format on

// A phone's portrait clip: its pictures stored on their side, with the
// container's rotation telling the player to turn them back.
TEST(TrackTurnedClip, IsTrackedTheWayItIsShown) {
    const auto ffmpeg = render::find_ffmpeg();
    if (!ffmpeg) GTEST_SKIP() << "no ffmpeg";
    probe::TempContent dir;
    const cv::Mat picture = synth::make_picture({400, 300}, 10);
    cv::imwrite((dir.dir() / "picture.png").string(), picture);
    const synth::SynthFrame frame =
        synth::Sequence(picture, synth::Condition::Static, 1, {480, 640}, 10).frame(0);
    {
        cv::VideoWriter writer((dir.dir() / "stored.avi").string(), cv::CAP_FFMPEG,
                               cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 30, {640, 480});
        ASSERT_TRUE(writer.isOpened());
        cv::Mat stored;
        cv::rotate(frame.image, stored, cv::ROTATE_90_COUNTERCLOCKWISE);
        for (int i = 0; i < 4; ++i)
            writer.write(stored);
    }
    const auto clip = dir.dir() / "portrait.mov";
    const std::string remux = "'" + ffmpeg->string() + "' -loglevel error -y -i '" +
                              (dir.dir() / "stored.avi").string() +
                              "' -c copy -metadata:s:v:0 rotate=90 '" + clip.string() + "'";
    ASSERT_EQ(std::system(remux.c_str()), 0) << remux;
    app::TrackOptions o;
    o.video = clip;
    o.targets.push_back({"Pic", dir.dir() / "picture.png", 0.2f});
    const auto lines = tracked(o);
    ASSERT_EQ(lines.size(), 4u);
    ASSERT_EQ(lines[3]["state"], "found");
    EXPECT_LT(tracking::mean_corner_error(corners_of(lines[3]), *frame.truth), 2.0);
}

// A picture sliding into view in a clip: found within 3 frames of being in
// full view, whether the clip runs at 30 fps or at 60 (the same motion over
// twice the frames).
class TrackClipRate : public ::testing::TestWithParam<int> {};

TEST_P(TrackClipRate, FindsThePictureWithinThreeFramesOfFullView) {
    const int fps = GetParam();
    probe::TempContent dir;
    const cv::Mat picture = synth::make_picture({400, 300}, 9);
    cv::imwrite((dir.dir() / "picture.png").string(), picture);
    const synth::Sequence seq(picture, synth::Condition::OutOfView, 24 * fps / 30, {640, 480}, 9);
    const auto clip = dir.dir() / "clip.avi";
    int full_view = -1;
    {
        cv::VideoWriter writer(clip.string(), cv::CAP_FFMPEG,
                               cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), fps, {640, 480});
        ASSERT_TRUE(writer.isOpened());
        for (int i = 0; i < seq.size(); ++i) {
            const synth::SynthFrame f = seq.frame(i);
            if (f.fully_visible && full_view < 0) full_view = i;
            writer.write(f.image);
        }
    }
    ASSERT_GT(full_view, 0);
    app::TrackOptions o;
    o.video = clip;
    o.targets.push_back({"Pic", dir.dir() / "picture.png", 0.2f});
    const auto lines = tracked(o);
    ASSERT_EQ(lines.size(), std::size_t(seq.size()));
    int found = -1;
    for (const auto& line : lines)
        if (line["state"] == "found" && found < 0) found = line["frame"].get<int>();
    ASSERT_GE(found, 0);
    EXPECT_LE(found, full_view + 3) << "in full view from frame " << full_view;
}

INSTANTIATE_TEST_SUITE_P(Rates, TrackClipRate, ::testing::Values(30, 60),
                         [](const auto& rate) { return std::to_string(rate.param) + "Fps"; });

}  // namespace

namespace {

// Frames numbered without leading zeros are read in their numbers' order
// (frame_2 before frame_10), and the hidden files another system's copy
// leaves beside them are no frames.
TEST(TrackFolderOrder, FramesNumberedWithoutLeadingZerosAreReadInNumberOrder) {
    probe::TempContent dir;
    const cv::Mat picture = synth::make_picture({400, 300}, 5);
    cv::imwrite((dir.dir() / "picture.png").string(), picture);
    const cv::Mat empty = synth::make_background({640, 480}, 5);
    const cv::Mat seen =
        synth::Sequence(picture, synth::Condition::Static, 1, {640, 480}, 5).frame(0).image;
    std::filesystem::create_directories(dir.dir() / "frames");
    for (int i = 0; i < 12; ++i) {  // the picture in frames 10 and 11
        const std::string name = "frame_" + std::to_string(i) + ".png";
        cv::imwrite((dir.dir() / "frames" / name).string(), i < 10 ? empty : seen);
        std::ofstream(dir.dir() / "frames" / ("._" + name)) << "not a picture";
    }
    app::TrackOptions o;
    o.images = dir.dir() / "frames";
    o.targets.push_back({"Pic", dir.dir() / "picture.png", 0.2f});
    const auto lines = tracked(o);
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_TRUE(lines[2]["corners"].is_null());  // frame_2.png: no picture
    EXPECT_EQ(lines[11]["state"], "found");
}

// A calibration file for a 60 degree view across `size`'s width, made at
// `at` (the same lens, turned when `at` is).
void write_calibration(const std::filesystem::path& file, cv::Size size, cv::Size at) {
    const double f = (size.width / 2.0) / std::tan(CV_PI / 6);
    cv::FileStorage fs(file.string(), cv::FileStorage::WRITE);
    fs << "image_width" << at.width << "image_height" << at.height;
    fs << "camera_matrix"
       << cv::Mat(cv::Matx33d(f, 0, at.width / 2.0, 0, f, at.height / 2.0, 0, 0, 1));
}

// Portrait frames of a phone, and calibrations of its lens made in
// portrait, in landscape at 1280x720, at twice the size, and on a 3:4
// sensor the frames are a centred crop of.
class PortraitFrames : public ::testing::TestWithParam<const char*> {
protected:
    PortraitFrames() {
        const cv::Size portrait(720, 1280);
        const cv::Mat picture = synth::make_picture({400, 300}, 6);
        cv::imwrite((dir.dir() / "picture.png").string(), picture);
        const cv::Mat seen =
            synth::Sequence(picture, synth::Condition::Static, 1, portrait, 6).frame(0).image;
        std::filesystem::create_directories(dir.dir() / "frames");
        for (int i = 0; i < 3; ++i)
            cv::imwrite((dir.dir() / "frames" / ("f" + std::to_string(i) + ".png")).string(), seen);
        write_calibration(dir.dir() / "portrait.yaml", portrait, portrait);
        write_calibration(dir.dir() / "landscape.yaml", portrait, {1280, 720});
        write_calibration(dir.dir() / "double.yaml", {1440, 2560}, {1440, 2560});
        write_calibration(dir.dir() / "sensor.yaml", portrait, {960, 1280});
        o.images = dir.dir() / "frames";
        o.targets.push_back({"Pic", dir.dir() / "picture.png", 0.2f});
    }
    // The lines of a run with the calibration `name`, which says nothing.
    std::vector<nlohmann::json> with(const char* name) {
        o.calibration = dir.dir() / name;
        o.json = true;
        std::ostringstream out, err;
        EXPECT_EQ(app::run_track(o, out, err), app::kExitOk) << err.str();
        EXPECT_EQ(err.str(), "");
        return json_lines(out.str());
    }

    probe::TempContent dir;
    app::TrackOptions o;
};

// A calibration is turned to the frames' orientation and scaled alike on
// both axes: a lens has one focal length, so every calibration of this one
// gives the pose the portrait calibration gives.
TEST_P(PortraitFrames, GiveThePoseOfACalibrationMadeOnThem) {
    const auto truth = with("portrait.yaml");
    const auto other = with(GetParam());
    ASSERT_EQ(truth.size(), 3u);
    ASSERT_EQ(other.size(), 3u);
    const auto& t = truth[2]["pose"]["translation"];
    const auto& u = other[2]["pose"]["translation"];
    ASSERT_TRUE(t.is_array() && u.is_array());
    for (std::size_t k = 0; k < 3; ++k)
        EXPECT_NEAR(u[k].get<double>(), t[k].get<double>(), 0.01 * t[2].get<double>()) << k;
}

INSTANTIATE_TEST_SUITE_P(Calibrations, PortraitFrames,
                         ::testing::Values("landscape.yaml", "double.yaml", "sensor.yaml"),
                         [](const auto& calibration) {
                             std::string name = calibration.param;
                             return name.substr(0, name.find('.'));
                         });

}  // namespace
