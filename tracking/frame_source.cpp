#include "tracking/frame_source.hpp"

#include <algorithm>
#include <cmath>
#include <system_error>

#include <opencv2/imgcodecs.hpp>

#include "tracking/error.hpp"
#include "tracking/frame_bounds.hpp"
#include "tracking/image_header.hpp"

namespace tracking {

namespace {

// Reads tried past a failed one before a damaged clip is taken to end.
// Each read already tries the decoder's own run of packets, and a read at
// the real end fails at once, so these cost nothing on a clip that ends.
constexpr int kReadsPastDamage = 8;

std::string frames_text(int n) {
    return std::to_string(n) + (n == 1 ? " frame" : " frames");
}

}  // namespace

FrameSource FrameSource::open_video(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec))
        throw TrackingError(file.string() + ": no such video file");
    FrameSource s;
    s.name_ = file.string();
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
    if (std::isfinite(w) && std::isfinite(h) && w >= 1 && h >= 1 && w < 1e6 && h < 1e6) {
        s.frame_size_ = cv::Size(static_cast<int>(w), static_cast<int>(h));
        if (const std::string refusal = frame_size_refusal(s.frame_size_); !refusal.empty())
            throw TrackingError(file.string() + ": frames of " + refusal);
    }
    return s;
}

FrameSource FrameSource::open_images(const std::filesystem::path& dir) {
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec))
        throw TrackingError(dir.string() + ": no such folder of images");
    FrameSource s;
    s.name_ = dir.string();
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
        if (!next_video(frame, problem)) return false;
    } else {
        if (static_cast<std::size_t>(delivered_) >= images_.size()) return false;
        next_image(frame, problem);
    }
    ++delivered_;
    if (!frame.empty()) ++decoded_;
    return true;
}

bool FrameSource::read_video(cv::Mat& frame) {
    try {
        return video_->read(frame) && !frame.empty();
    } catch (const cv::Exception&) {
        frame.release();
        return false;
    }
}

bool FrameSource::next_video(cv::Mat& frame, std::string& problem) {
    if (!pending_.empty()) {
        frame = pending_;
        pending_.release();
    } else if (ended_ || !read_video(frame)) {
        // Short of the claimed count: a damaged frame, delivered empty when
        // a later read decodes again; otherwise the end, said once.
        const bool short_of_count = !ended_ && delivered_ < count_;
        for (int i = 0; short_of_count && i < kReadsPastDamage; ++i)
            if (read_video(pending_)) {
                problem = "could not be decoded";
                return true;
            }
        if (short_of_count)
            problem = "no frame could be decoded from here on: the clip ends " +
                      frames_text(count_ - delivered_) + " short of the " + std::to_string(count_) +
                      " it claims";
        ended_ = true;
        return false;
    }
    if (const std::string refusal = frame_size_refusal(frame.size()); !refusal.empty()) {
        frame.release();
        problem = "a frame of " + refusal;
    }
    return true;
}

void FrameSource::next_image(cv::Mat& frame, std::string& problem) {
    const std::filesystem::path& file = images_[static_cast<std::size_t>(delivered_)];
    const auto size = image_header_size(file);
    if (!size) {
        problem = file.string() + ": not a readable image";
        return;
    }
    if (const std::string refusal = frame_size_refusal(*size); !refusal.empty()) {
        problem = file.string() + ": an image of " + refusal;
        return;
    }
    try {
        frame = cv::imread(file.string(), cv::IMREAD_COLOR);
    } catch (const cv::Exception&) {
        frame.release();
    }
    if (frame.empty()) problem = file.string() + ": not a readable image";
}

}  // namespace tracking
