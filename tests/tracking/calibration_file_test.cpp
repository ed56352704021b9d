// Calibration files are checked whole at load: the distortion model, the
// intrinsics and the kind of file, so that nothing fails midway through a
// run (7 coefficients used to abort in the pose solver; a FIFO hung).

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "scenefile/temp_content.hpp"
#include "tracking/camera.hpp"
#include "tracking/error.hpp"

namespace {

using tracking::Camera;

// The message of the TrackingError `fn` throws ("" when it throws none).
template <class F>
std::string error_of(F&& fn) {
    // The loads and the pose call below run inside this try block. An exception of another type
    // passes through and fails the test.
    try {
        fn();
    } catch (const tracking::TrackingError& e) {
        return e.what();
    }
    return "";
}

// A calibration with a 500 px focal length and these distortion coefficients.
std::string calibration(const std::string& rows, const std::string& cols, const std::string& data,
                        const std::string& extra = "") {
    // The matrix is always valid, with its centre at (320, 240), so a refusal can come only from
    // the coefficients or the extra lines. Empty rows leave the distortion entry out.
    std::string text = "%YAML:1.0\n---\n" + extra +
                       "camera_matrix: !!opencv-matrix\n   rows: 3\n   cols: 3\n   dt: d\n"
                       "   data: [ 500., 0., 320., 0., 500., 240., 0., 0., 1. ]\n";
    if (!rows.empty())
        text += "distortion_coefficients: !!opencv-matrix\n   rows: " + rows +
                "\n   cols: " + cols + "\n   dt: d\n   data: [ " + data + " ]\n";
    return text;
}

// Builds the list for a YAML data field: 3 gives "0., 0., 0." and 0 gives an empty string. Zero
// coefficients mean no distortion, so the cases differ only in count and shape.
std::string zeros(int n) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += i == 0 ? "0." : ", 0.";
    return s;
}

TEST(CalibrationFile, DistortionCoefficientsFollowOneOfOpenCvsModels) {
    // clang-format off
    const struct { const char* rows; const char* cols; int n; const char* error; } cases[] = {
        {"", "", 0, ""},
        {"1", "4", 4, ""},
        {"5", "1", 5, ""},
        {"1", "8", 8, ""},
        {"12", "1", 12, ""},
        {"1", "14", 14, ""},
        {"1", "7", 7, "expected 4, 5, 8, 12 or 14 distortion_coefficients, found 1x7"},
        {"3", "1", 3, "expected 4, 5, 8, 12 or 14 distortion_coefficients, found 3x1"},
        {"2", "4", 8, "expected 4, 5, 8, 12 or 14 distortion_coefficients, found 2x4"},
    };
    // clang-format on
    probe::TempContent dir;
    // Every case overwrites this one file, so each must be loaded before the next is written.
    const auto path = dir.dir() / "cam.yml";
    // The quad is 200 x 150 px, the same 4:3 shape as the 0.2 x 0.15 target, seen straight on.
    // With a 500 px focal length it lies at 500 * 0.2 / 200 = 0.5, a plain pose that any accepted
    // model can solve.
    const tracking::Quad quad{{{220, 180}, {420, 180}, {420, 330}, {220, 330}}};
    for (const auto& c : cases) {
        dir.write("cam.yml", calibration(c.rows, c.cols, zeros(c.n)));
        // Loading alone would not show that a count suits the solver, so each accepted file also
        // has to give a pose. For a refused file from_file throws first and the pose is never
        // reached.
        const std::string error = error_of([&] {
            const Camera camera = Camera::from_file(path);
            EXPECT_TRUE(camera.pose(quad, 0.2f, 0.15f, {640, 480})) << c.n;
        });
        // The total is not enough: 2x4 holds eight values, yet it is refused because the
        // coefficients must form a single row or column.
        EXPECT_EQ(error, *c.error == '\0' ? "" : path.string() + ": " + c.error) << c.n;
    }
    // Five coefficients are an accepted count, so this file passes the shape check and is refused
    // for the NaN alone.
    dir.write("cam.yml", calibration("1", "5", "0.1, .nan, 0., 0., 0."));
    EXPECT_EQ(error_of([&] { Camera::from_file(path); }),
              path.string() + ": distortion_coefficients hold a non-finite value");
}

TEST(CalibrationFile, OnlyRegularFilesAreRead) {
    probe::TempContent dir;
    const auto fifo = dir.dir() / "cam.fifo";
    // Opening a FIFO for reading blocks until something opens it for writing, and nothing here
    // does. The kind of file must therefore be checked before it is opened, or this test would
    // hang.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(error_of([&] { Camera::from_file(fifo); }),
              fifo.string() +
                  ": expected a calibration file, found something that is not a "
                  "regular file");
    EXPECT_EQ(error_of([&] { Camera::from_file(dir.dir()); }),
              dir.dir().string() +
                  ": expected a calibration file, found something that is not a regular file");
    // A path that does not exist has its own message, apart from the one for folders and FIFOs.
    EXPECT_EQ(error_of([&] { Camera::from_file(dir.dir() / "none.yml"); }),
              (dir.dir() / "none.yml").string() + ": no such calibration file");
}

TEST(CalibrationFile, APrincipalPointOutsideTheFrameIsRefused) {
    probe::TempContent dir;
    const auto path = dir.dir() / "cam.yml";
    // Without its size the calibration is checked against the frames it meets.
    dir.write("cam.yml", calibration("", "", ""));
    // With no image size in the file there is nothing to compare the centre with, so loading
    // succeeds and check_frame decides for each frame size.
    const Camera unsized = Camera::from_file(path);
    EXPECT_EQ(error_of([&] { unsized.check_frame({640, 480}); }), "");
    // The centre's 320 lies beyond a width of 300, though its 240 fits the height of 600. One
    // coordinate outside is enough.
    EXPECT_EQ(error_of([&] {
                  unsized.check_frame({300, 600});
              }),
              path.string() +
                  ": expected the principal point inside the 300x600 frame, found (320, 240); "
                  "give image_width and image_height when it was made at another size");
    // With its size it is scaled to every frame.
    dir.write("cam.yml", calibration("", "", "", "image_width: 640\nimage_height: 480\n"));
    // In its own 640 x 480 image the centre is at half of each side, so once scaled it stays
    // inside this frame, which the unsized file could not fit.
    EXPECT_EQ(error_of([&] { Camera::from_file(path).check_frame({300, 600}); }), "");
    dir.write("cam.yml", calibration("", "", "", "image_width: 300\nimage_height: 600\n"));
    // Here the stated size itself contradicts the centre, so the load fails without any frame, and
    // the message speaks of the image instead of the frame.
    EXPECT_EQ(error_of([&] { Camera::from_file(path); }),
              path.string() +
                  ": expected the principal point inside the 300x600 image, found "
                  "(320, 240)");
}

}  // namespace
