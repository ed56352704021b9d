#include "tracking/camera.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>
#include <system_error>

#include <opencv2/calib3d.hpp>

#include "tracking/error.hpp"

namespace tracking {

Camera Camera::from_fov(double fov_deg) {
    if (!(fov_deg >= 1.0 && fov_deg <= 179.0))
        throw TrackingError("field of view: expected 1 to 179 degrees, found " +
                            std::to_string(fov_deg));
    Camera c;
    c.fov_deg_ = fov_deg;
    return c;
}

namespace {

// Calibration files are a few kilobytes; this bound keeps a mistaken path
// (a clip, a disk image) from being parsed as one.
constexpr std::uintmax_t kMaxCalibrationBytes = 16u * 1024u * 1024u;

std::string number(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

// Opens `name` for reading: a regular file of sensible size that OpenCV can
// parse. A FIFO or a device would block or never end, so they are refused
// before opening.
void open_calibration(const std::filesystem::path& file, cv::FileStorage& fs) {
    const std::string name = file.string();
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    if (ec || !std::filesystem::exists(status))
        throw TrackingError(name + ": no such calibration file");
    if (!std::filesystem::is_regular_file(status))
        throw TrackingError(name +
                            ": expected a calibration file, found something that is not a "
                            "regular file");
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec || size > kMaxCalibrationBytes)
        throw TrackingError(name + ": expected a calibration file of at most " +
                            std::to_string(kMaxCalibrationBytes / (1024 * 1024)) + " MiB");
    try {
        if (fs.open(name, cv::FileStorage::READ)) return;
    } catch (const cv::Exception&) {
    }
    throw TrackingError(name + ": not a readable calibration file");
}

// The distortion model's coefficients as OpenCV takes them: a row or column
// of 4, 5, 8, 12 or 14 finite numbers.
cv::Mat checked_distortion(const cv::Mat& dist, const std::string& name) {
    if (dist.empty()) return {};
    const int n = static_cast<int>(dist.total());
    const bool vector = dist.channels() == 1 && (dist.rows == 1 || dist.cols == 1);
    if (!vector || (n != 4 && n != 5 && n != 8 && n != 12 && n != 14))
        throw TrackingError(name + ": expected 4, 5, 8, 12 or 14 distortion_coefficients, found " +
                            std::to_string(dist.rows) + "x" + std::to_string(dist.cols) +
                            (dist.channels() > 1 ? "x" + std::to_string(dist.channels()) : ""));
    cv::Mat out;
    dist.reshape(1, 1).convertTo(out, CV_64F);
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(out.at<double>(i)))
            throw TrackingError(name + ": distortion_coefficients hold a non-finite value");
    return out;
}

void check_intrinsics(const cv::Matx33d& m, cv::Size size, const std::string& name) {
    const double fx = m(0, 0), fy = m(1, 1), cx = m(0, 2), cy = m(1, 2);
    for (double v : {fx, fy, cx, cy, m(0, 1)})
        if (!std::isfinite(v))
            throw TrackingError(name + ": camera_matrix holds a non-finite value");
    if (!(fx > 0 && fy > 0))
        throw TrackingError(name + ": expected focal lengths > 0, found fx " + number(fx) +
                            ", fy " + number(fy));
    if (!(cx > 0 && cy > 0))
        throw TrackingError(name + ": expected a principal point inside the image, found (" +
                            number(cx) + ", " + number(cy) + ")");
    if (fx / fy > 4 || fy / fx > 4)
        throw TrackingError(name + ": focal lengths " + number(fx) + " and " + number(fy) +
                            " differ more than any camera's");
    if ((size.width != 0 || size.height != 0) &&
        (size.width <= 0 || size.height <= 0 || cx >= size.width || cy >= size.height))
        throw TrackingError(name + ": expected the principal point inside the " +
                            std::to_string(size.width) + "x" + std::to_string(size.height) +
                            " image, found (" + number(cx) + ", " + number(cy) + ")");
}

}  // namespace

Camera Camera::from_file(const std::filesystem::path& file) {
    const std::string name = file.string();
    cv::FileStorage fs;
    open_calibration(file, fs);
    cv::Mat k, dist;
    int width = 0, height = 0;
    try {
        fs["camera_matrix"] >> k;
        fs["distortion_coefficients"] >> dist;
        if (!fs["image_width"].empty()) fs["image_width"] >> width;
        if (!fs["image_height"].empty()) fs["image_height"] >> height;
    } catch (const cv::Exception&) {
        throw TrackingError(name + ": camera_matrix or distortion_coefficients is not a matrix");
    }
    if (k.empty()) throw TrackingError(name + ": expected a camera_matrix, found none");
    if (k.rows != 3 || k.cols != 3 || k.channels() != 1)
        throw TrackingError(name + ": expected a 3x3 camera_matrix, found " +
                            std::to_string(k.rows) + "x" + std::to_string(k.cols) +
                            (k.channels() > 1 ? "x" + std::to_string(k.channels()) : ""));
    k.convertTo(k, CV_64F);
    Camera c;
    c.calibrated_ = cv::Matx33d(k);
    c.calibrated_size_ = cv::Size(width, height);
    c.source_ = name;
    check_intrinsics(*c.calibrated_, c.calibrated_size_, name);
    c.distortion_ = checked_distortion(dist, name);
    return c;
}

void Camera::check_frame(cv::Size frame) const {
    if (!calibrated_ || calibrated_size_.width > 0) return;  // a sized calibration is scaled
    const double cx = (*calibrated_)(0, 2), cy = (*calibrated_)(1, 2);
    if (cx < frame.width && cy < frame.height) return;
    throw TrackingError(source_ + ": expected the principal point inside the " +
                        std::to_string(frame.width) + "x" + std::to_string(frame.height) +
                        " frame, found (" + number(cx) + ", " + number(cy) +
                        "); give image_width and image_height when it was made at another size");
}

namespace {

bool is_portrait(cv::Size s) {
    return s.height > s.width;
}

// The calibration of a picture turned a quarter clockwise, as a phone
// stores a portrait picture of its landscape sensor: x' = h - y, y' = x.
// Radial terms stay; tangential and thin-prism terms turn with the axes.
// Tilted-sensor terms (14 coefficients) have no such turn, so a calibration
// that uses them is not turned.
void turn_quarter(cv::Matx33d& m, cv::Size& size, cv::Mat& dist) {
    const bool tilted =
        dist.total() == 14 && (dist.at<double>(12) != 0 || dist.at<double>(13) != 0);
    if (tilted) return;
    dist = dist.clone();  // the camera's own coefficients stay as read
    const double fx = m(0, 0), fy = m(1, 1), cx = m(0, 2), cy = m(1, 2);
    m = {fy, 0, size.height - cy, 0, fx, cx, 0, 0, 1};
    size = {size.height, size.width};
    if (dist.total() >= 4) {
        const double p1 = dist.at<double>(2), p2 = dist.at<double>(3);
        dist.at<double>(2) = p2, dist.at<double>(3) = -p1;
    }
    if (dist.total() >= 12) {
        const double s1 = dist.at<double>(8), s2 = dist.at<double>(9);
        dist.at<double>(8) = -dist.at<double>(10), dist.at<double>(9) = -dist.at<double>(11);
        dist.at<double>(10) = s1, dist.at<double>(11) = s2;
    }
}

}  // namespace

Camera::Intrinsics Camera::intrinsics(cv::Size frame) const {
    if (!calibrated_) {
        const double f = (frame.width / 2.0) / std::tan(fov_deg_ * std::numbers::pi / 360.0);
        return {{f, 0, frame.width / 2.0, 0, f, frame.height / 2.0, 0, 0, 1}, {}};
    }
    Intrinsics in{*calibrated_, distortion_};
    cv::Size size = calibrated_size_;
    if (size.width <= 0 || size == frame) return in;
    if (is_portrait(size) != is_portrait(frame) && size.width != size.height)
        turn_quarter(in.matrix, size, in.distortion);
    // Frames of another shape are a centred crop of the calibrated picture,
    // scaled: a lens has one focal length in pixels across both axes, so
    // stretching the axes apart would make poses of a camera that cannot be.
    const double s = std::max(double(frame.width) / size.width, double(frame.height) / size.height);
    cv::Matx33d& m = in.matrix;
    m(0, 0) *= s, m(1, 1) *= s, m(0, 1) *= s;
    m(0, 2) = m(0, 2) * s - (size.width * s - frame.width) / 2.0;
    m(1, 2) = m(1, 2) * s - (size.height * s - frame.height) / 2.0;
    return in;
}

cv::Matx33d Camera::matrix(cv::Size frame) const {
    return intrinsics(frame).matrix;
}

std::optional<Pose> Camera::pose(const Quad& corners, float width_m, float height_m,
                                 cv::Size frame) const {
    const float hw = width_m / 2, hh = height_m / 2;
    const std::vector<cv::Point3f> object{{-hw, -hh, 0}, {hw, -hh, 0}, {hw, hh, 0}, {-hw, hh, 0}};
    const std::vector<cv::Point2f> image(corners.begin(), corners.end());
    Pose p;
    const Intrinsics in = intrinsics(frame);
    if (!cv::solvePnP(object, image, in.matrix, in.distortion, p.rvec, p.tvec, false,
                      cv::SOLVEPNP_IPPE))
        return std::nullopt;
    if (!(p.tvec[2] > 0) || !std::isfinite(p.tvec[0])) return std::nullopt;
    return p;
}

}  // namespace tracking
