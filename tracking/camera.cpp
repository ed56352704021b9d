#include "tracking/camera.hpp"

#include <cmath>
#include <numbers>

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

Camera Camera::from_file(const std::filesystem::path& file) {
    const std::string name = file.string();
    cv::FileStorage fs;
    try {
        if (!fs.open(name, cv::FileStorage::READ))
            throw TrackingError(name + ": not a readable calibration file");
    } catch (const cv::Exception&) {
        throw TrackingError(name + ": not a readable calibration file");
    }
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
    if (k.rows != 3 || k.cols != 3)
        throw TrackingError(name + ": expected a 3x3 camera_matrix, found " +
                            std::to_string(k.rows) + "x" + std::to_string(k.cols));
    k.convertTo(k, CV_64F);
    const cv::Matx33d m(k);
    const double fx = m(0, 0), fy = m(1, 1), cx = m(0, 2), cy = m(1, 2);
    for (double v : {fx, fy, cx, cy, m(0, 1)})
        if (!std::isfinite(v))
            throw TrackingError(name + ": camera_matrix holds a non-finite value");
    if (!(fx > 0 && fy > 0))
        throw TrackingError(name + ": expected focal lengths > 0, found fx " + std::to_string(fx) +
                            ", fy " + std::to_string(fy));
    if (!(cx > 0 && cy > 0))
        throw TrackingError(name + ": expected a principal point inside the image, found (" +
                            std::to_string(cx) + ", " + std::to_string(cy) + ")");
    if (fx / fy > 4 || fy / fx > 4)
        throw TrackingError(name + ": focal lengths " + std::to_string(fx) + " and " +
                            std::to_string(fy) + " differ more than any camera's");
    if ((width != 0 || height != 0) && (width <= 0 || height <= 0 || cx >= width || cy >= height))
        throw TrackingError(name + ": expected the principal point inside the " +
                            std::to_string(width) + "x" + std::to_string(height) + " image");
    Camera c;
    c.calibrated_ = m;
    c.calibrated_size_ = cv::Size(width, height);
    if (!dist.empty()) {
        dist.convertTo(c.distortion_, CV_64F);
        for (int i = 0; i < static_cast<int>(c.distortion_.total()); ++i)
            if (!std::isfinite(c.distortion_.at<double>(i)))
                throw TrackingError(name + ": distortion_coefficients hold a non-finite value");
    }
    return c;
}

cv::Matx33d Camera::matrix(cv::Size frame) const {
    if (calibrated_) {
        cv::Matx33d m = *calibrated_;
        if (calibrated_size_.width > 0 && calibrated_size_ != frame) {
            const double sx = double(frame.width) / calibrated_size_.width;
            const double sy = double(frame.height) / calibrated_size_.height;
            m(0, 0) *= sx, m(0, 2) *= sx, m(1, 1) *= sy, m(1, 2) *= sy;
        }
        return m;
    }
    const double f = (frame.width / 2.0) / std::tan(fov_deg_ * std::numbers::pi / 360.0);
    return {f, 0, frame.width / 2.0, 0, f, frame.height / 2.0, 0, 0, 1};
}

std::optional<Pose> Camera::pose(const Quad& corners, float width_m, float height_m,
                                 cv::Size frame) const {
    const float hw = width_m / 2, hh = height_m / 2;
    const std::vector<cv::Point3f> object{{-hw, -hh, 0}, {hw, -hh, 0}, {hw, hh, 0}, {-hw, hh, 0}};
    const std::vector<cv::Point2f> image(corners.begin(), corners.end());
    Pose p;
    if (!cv::solvePnP(object, image, matrix(frame), distortion_, p.rvec, p.tvec, false,
                      cv::SOLVEPNP_IPPE))
        return std::nullopt;
    if (!(p.tvec[2] > 0) || !std::isfinite(p.tvec[0])) return std::nullopt;
    return p;
}

}  // namespace tracking
