#include "tracking/frame_source.hpp"

#include <algorithm>
#include <cmath>
#include <system_error>

#include <opencv2/core/utils/logger.hpp>
#include <opencv2/imgcodecs.hpp>

#include "tracking/error.hpp"
#include "tracking/frame_bounds.hpp"
#include "tracking/image_header.hpp"

namespace tracking {

namespace {

std::string frames_text(int n) {
    return std::to_string(n) + (n == 1 ? " frame" : " frames");
}

// A decoded frame too large (or too small) to track is passed on empty.
void refuse_oversized(cv::Mat& frame, std::string& problem) {
    if (const std::string refusal = frame_size_refusal(frame.size()); !refusal.empty()) {
        frame.release();
        problem = "a frame of " + refusal;
    }
}

// Name order with runs of digits compared as numbers, so frames numbered
// without leading zeros come in their numbers' order (frame_2 before
// frame_10); equal numbers fall back to the names (frame_01, frame_1).
bool frame_name_before(const std::string& a, const std::string& b) {
    std::size_t i = 0, j = 0;
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    while (i < a.size() && j < b.size()) {
        if (!digit(a[i]) || !digit(b[j])) {
            if (a[i] != b[j])
                return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
            ++i, ++j;
            continue;
        }
        std::size_t i0 = i, j0 = j;
        while (i0 < a.size() && a[i0] == '0')
            ++i0;
        while (j0 < b.size() && b[j0] == '0')
            ++j0;
        std::size_t i1 = i0, j1 = j0;
        while (i1 < a.size() && digit(a[i1]))
            ++i1;
        while (j1 < b.size() && digit(b[j1]))
            ++j1;
        if (i1 - i0 != j1 - j0) return i1 - i0 < j1 - j0;
        if (const int c = a.compare(i0, i1 - i0, b, j0, j1 - j0); c != 0) return c < 0;
        i = i1, j = j1;
    }
    if (a.size() - i != b.size() - j) return a.size() - i < b.size() - j;
    return a < b;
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
    s.read_claims();
    return s;
}

FrameSource FrameSource::open_camera(int device) {
    // OpenCV's own warnings on a missing device would bury the message below.
    cv::utils::logging::setLogLevel(cv::utils::logging::LOG_LEVEL_ERROR);
    auto capture = std::make_unique<cv::VideoCapture>();
    bool opened = false;
    try {
        opened = device >= 0 && capture->open(device);
    } catch (const cv::Exception&) {
        opened = false;
    }
    const std::string n = std::to_string(device);
    if (!opened)
        throw TrackingError("no camera " + n + " could be opened (is one connected, and may this " +
                            "user read /dev/video" + n + "?)");
    // One buffered picture: a run slower than the camera then shows its
    // latest picture, not one from a queue that grows late.
    capture->set(cv::CAP_PROP_BUFFERSIZE, 1);
    return open_live(std::move(capture), "camera " + n);
}

FrameSource FrameSource::open_live(std::unique_ptr<cv::VideoCapture> capture, std::string name) {
    FrameSource s;
    s.name_ = std::move(name);
    s.video_ = std::move(capture);
    s.live_ = true;
    s.read_claims();
    s.count_ = 0;  // a camera has no end to claim
    return s;
}

// What the capture says of its frames, where that is sensible; frames too
// large are refused before any is read.
void FrameSource::read_claims() {
    const double fps = video_->get(cv::CAP_PROP_FPS);
    if (std::isfinite(fps) && fps >= 1 && fps <= 1000) fps_ = fps;
    const double n = video_->get(cv::CAP_PROP_FRAME_COUNT);
    if (std::isfinite(n) && n > 0 && n < 1e9) count_ = static_cast<int>(n);
    const double w = video_->get(cv::CAP_PROP_FRAME_WIDTH);
    const double h = video_->get(cv::CAP_PROP_FRAME_HEIGHT);
    if (std::isfinite(w) && std::isfinite(h) && w >= 1 && h >= 1 && w < 1e6 && h < 1e6) {
        frame_size_ = cv::Size(static_cast<int>(w), static_cast<int>(h));
        if (const std::string refusal = frame_size_refusal(frame_size_); !refusal.empty())
            throw TrackingError(name_ + ": frames of " + refusal);
    }
}

FrameSource FrameSource::open_images(const std::filesystem::path& dir) {
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec))
        throw TrackingError(dir.string() + ": no such folder of images");
    FrameSource s;
    s.name_ = dir.string();
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
        // Hidden files are no frames: another system's copy leaves
        // "._frame_0000.png" beside each frame.
        if (!e.is_regular_file(ec) || e.path().filename().string().starts_with('.')) continue;
        std::string ext = e.path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (ext == ".png" || ext == ".jpg" || ext == ".jpeg" || ext == ".bmp" || ext == ".pgm" ||
            ext == ".ppm" || ext == ".tif" || ext == ".tiff" || ext == ".webp")
            s.images_.push_back(e.path());
    }
    if (s.images_.empty()) throw TrackingError(dir.string() + ": folder holds no image files");
    std::sort(s.images_.begin(), s.images_.end(), [](const auto& a, const auto& b) {
        return frame_name_before(a.filename().string(), b.filename().string());
    });
    s.count_ = static_cast<int>(s.images_.size());
    return s;
}

bool FrameSource::next(cv::Mat& frame, std::string& problem) {
    problem.clear();
    frame.release();
    if (live_) {
        if (!next_live(frame, problem)) return false;
    } else if (video_) {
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

bool FrameSource::decodes_at(int index, cv::Mat& frame) {
    try {
        if (!video_->set(cv::CAP_PROP_POS_FRAMES, index)) return false;
    } catch (const cv::Exception&) {
        return false;
    }
    return read_video(frame);
}

int FrameSource::next_decodable() {
    // Every frame from `bad` on failed so far: seek ahead in doubling steps
    // to one that decodes, then back by halves to the first that does. A
    // few dozen seeks at most, each a frame-exact seek of the decoder.
    int bad = delivered_, good = -1;
    cv::Mat probe;
    for (int step = 1; good < 0 && bad < count_ - 1; step *= 2) {
        const int at = std::min(bad + step, count_ - 1);
        (decodes_at(at, probe) ? good : bad) = at;
    }
    if (good < 0) return -1;
    while (good - bad > 1) {
        const int mid = bad + (good - bad) / 2;
        (decodes_at(mid, probe) ? good : bad) = mid;
    }
    return decodes_at(good, pending_) ? good : -1;
}

bool FrameSource::next_video(cv::Mat& frame, std::string& problem) {
    if (skipped_ > 0) {
        --skipped_;  // the rest of a damaged run, said at its first frame
        return true;
    }
    if (!pending_.empty()) {
        frame = pending_;
        pending_.release();
    } else if (ended_ || !read_video(frame)) {
        // Short of the claimed count: damaged frames, delivered empty up to
        // the next one that decodes; otherwise the end, said once.
        const bool short_of_count = !ended_ && delivered_ < count_;
        if (const int next = short_of_count ? next_decodable() : -1; next > delivered_) {
            skipped_ = next - delivered_ - 1;
            problem = skipped_ == 0
                          ? "could not be decoded"
                          : "could not be decoded, nor the " + frames_text(skipped_) + " after it";
            return true;
        }
        if (short_of_count)
            problem = "no frame could be decoded from here on: the clip ends " +
                      frames_text(count_ - delivered_) + " short of the " + std::to_string(count_) +
                      " it claims";
        ended_ = true;
        return false;
    }
    refuse_oversized(frame, problem);
    return true;
}

bool FrameSource::next_live(cv::Mat& frame, std::string& problem) {
    if (ended_) return false;
    if (!read_video(frame)) {
        ended_ = true;
        problem = "stopped delivering pictures";
        return false;
    }
    refuse_oversized(frame, problem);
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
