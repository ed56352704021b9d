#pragma once
// Camera frames from a video file or a folder of images (read in name
// order). Opening checks the input and throws TrackingError naming it; a
// frame that cannot be decoded later is returned empty with a reason, so
// the caller can report it and go on.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>

namespace tracking {

class FrameSource {
public:
    static FrameSource open_video(const std::filesystem::path& file);
    static FrameSource open_images(const std::filesystem::path& dir);

    // The next frame; false at the end. A frame that could not be read is
    // empty, with `problem` saying why.
    bool next(cv::Mat& frame, std::string& problem);
    // Frames per second the source claims (30 when it says nothing sensible).
    double fps() const { return fps_; }
    // Number of frames, when known (0 otherwise).
    int count() const { return count_; }
    // Frame size a video claims (empty for a folder of images, or when the
    // video says nothing sensible).
    cv::Size frame_size() const { return frame_size_; }

private:
    FrameSource() = default;
    std::unique_ptr<cv::VideoCapture> video_;
    std::vector<std::filesystem::path> images_;
    std::size_t next_image_ = 0;
    double fps_ = 30.0;
    int count_ = 0;
    cv::Size frame_size_;
};

}  // namespace tracking
