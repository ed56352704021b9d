#pragma once
// Camera frames from a video file, a folder of images (read in name
// order, numbers by value: frame_2 before frame_10; hidden files skipped)
// or a live camera. Opening checks the input and throws
// TrackingError naming it.
//
// Frame k is the k-th frame delivered, counted from 0, whether or not it
// could be decoded: a frame that cannot be decoded (a damaged clip, a
// broken image, an image too large, see frame_bounds.hpp) is delivered
// empty with the reason, so the caller reports it, the tracker counts it
// as a miss, and the frames after it keep their numbers as far as the
// source lets us know them.
//
// A video read that fails before the frame count the clip claims is a
// damaged frame, not the end: the source seeks past it to the next frame
// that decodes, and delivers the frames in between empty, the first with
// the reason, so later frames keep their numbers and times. When nothing
// more can be decoded the source ends, and the last `next` says how many of
// the claimed frames never came (its frame is `delivered()`). (A decoder
// that drops damaged frames without a word is only seen in that count.)
//
// A live camera claims no count: each `next` waits for the camera's next
// picture, so a caller that asks once per frame runs at the camera's pace
// when it is slower than its own. A camera that stops delivering (it was
// unplugged, or its read failed after the capture's own wait, 10 s on
// V4L2) ends the source, and that `next` says so; it is never retried.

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
    // Camera number `device` (/dev/videoN); throws when it cannot be opened.
    static FrameSource open_camera(int device);
    // A capture already opened, read as a live camera called `name`.
    static FrameSource open_live(std::unique_ptr<cv::VideoCapture> capture, std::string name);

    // The next frame; false at the end. A frame that could not be read is
    // empty, with `problem` saying why. At the end `problem` is set when the
    // source ended short of its claimed count.
    bool next(cv::Mat& frame, std::string& problem);
    // Frames per second the source claims (30 when it says nothing sensible).
    double fps() const { return fps_; }
    // Number of frames the source claims, when known (0 otherwise): a
    // video's container count, a folder's image files.
    int count() const { return count_; }
    // Frames delivered so far, decoded or not; the next frame's number.
    int delivered() const { return delivered_; }
    // Frames delivered with a picture.
    int decoded() const { return decoded_; }
    // Frame size a video claims (empty for a folder of images, or when the
    // video says nothing sensible).
    cv::Size frame_size() const { return frame_size_; }
    // True for a camera: frames come at its pace, not the clip's times.
    bool live() const { return live_; }

private:
    FrameSource() = default;
    bool next_video(cv::Mat& frame, std::string& problem);
    bool read_video(cv::Mat& frame);
    bool decodes_at(int index, cv::Mat& frame);
    // The first frame after a failed one that decodes (left in `pending_`),
    // or -1.
    int next_decodable();
    void next_image(cv::Mat& frame, std::string& problem);
    bool next_live(cv::Mat& frame, std::string& problem);
    void read_claims();

    std::string name_;
    std::unique_ptr<cv::VideoCapture> video_;
    cv::Mat pending_;  // a frame decoded after a damaged run, delivered after it
    int skipped_ = 0;  // empty frames of a damaged run still to deliver
    bool ended_ = false;
    bool live_ = false;
    std::vector<std::filesystem::path> images_;
    double fps_ = 30.0;
    int count_ = 0;
    int delivered_ = 0;
    int decoded_ = 0;
    cv::Size frame_size_;
};

}  // namespace tracking
