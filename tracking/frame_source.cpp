#include "tracking/frame_source.hpp"

#include <algorithm>
#include <cmath>
#include <system_error>

#include <opencv2/imgcodecs.hpp>

#include "tracking/error.hpp"

namespace tracking {

FrameSource FrameSource::open_video(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec))
        throw TrackingError(file.string() + ": no such video file");
    FrameSource s;
    s.video_ = std::make_unique<cv::VideoCapture>();
    bool opened = false;
    try {
        // ffmpeg only: other back ends print their own complaints about files
        // they cannot read, and ffmpeg reads every format we take.
        opened = s.video_->open(file.string(), cv::CAP_FFMPEG);
    } catch (const cv::Exception&) {
        opened = false;
    }
    if (!opened) throw TrackingError(file.string() + ": not a readable video");
    const double fps = s.video_->get(cv::CAP_PROP_FPS);
    if (std::isfinite(fps) && fps >= 1 && fps <= 1000) s.fps_ = fps;
    const double n = s.video_->get(cv::CAP_PROP_FRAME_COUNT);
    if (std::isfinite(n) && n > 0 && n < 1e9) s.count_ = static_cast<int>(n);
    const double w = s.video_->get(cv::CAP_PROP_FRAME_WIDTH);
    const double h = s.video_->get(cv::CAP_PROP_FRAME_HEIGHT);
    if (std::isfinite(w) && std::isfinite(h) && w >= 1 && h >= 1 && w < 1e5 && h < 1e5)
        s.frame_size_ = cv::Size(static_cast<int>(w), static_cast<int>(h));
    return s;
}

FrameSource FrameSource::open_images(const std::filesystem::path& dir) {
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec))
        throw TrackingError(dir.string() + ": no such folder of images");
    FrameSource s;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
        if (!e.is_regular_file(ec)) continue;
        std::string ext = e.path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (ext == ".png" || ext == ".jpg" || ext == ".jpeg" || ext == ".bmp" || ext == ".pgm" ||
            ext == ".ppm" || ext == ".tif" || ext == ".tiff" || ext == ".webp")
            s.images_.push_back(e.path());
    }
    if (s.images_.empty()) throw TrackingError(dir.string() + ": folder holds no image files");
    std::sort(s.images_.begin(), s.images_.end());
    s.count_ = static_cast<int>(s.images_.size());
    return s;
}

bool FrameSource::next(cv::Mat& frame, std::string& problem) {
    problem.clear();
    frame.release();
    if (video_) {
        bool ok = false;
        try {
            ok = video_->read(frame);
        } catch (const cv::Exception&) {
            ok = false;
        }
        return ok && !frame.empty();  // a decoder error ends the video
    }
    if (next_image_ >= images_.size()) return false;
    const std::filesystem::path& file = images_[next_image_++];
    try {
        frame = cv::imread(file.string(), cv::IMREAD_COLOR);
    } catch (const cv::Exception&) {
        frame.release();
    }
    if (frame.empty()) problem = file.string() + ": not a readable image";
    return true;
}

}  // namespace tracking
