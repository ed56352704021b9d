#pragma once
// A contact sheet of a run's key moments: small pictures with their frame,
// time and what happened, laid out in rows of four on one PNG.
//
// Events are offered as the run goes, in the words of the trace ("tap
// Canvas/Menu/Settings", "found Target_A"); the sheet captions them in
// plain words ("tap Settings", "Target_A found"). The events of one frame
// make one moment, a tile with all their captions, each wrapped to the
// tile's width. A moment is captured `delay` frames after its frame, so
// what it caused (content fading in, a panel opening) is on the picture.
// When more moments were captured than the sheet holds, evenly spaced ones
// are kept, the first and the last always among them.

#include <cstdint>
#include <deque>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <opencv2/core.hpp>

namespace app {

// An event as a person reads it: an object path is named by its last part
// and a found or lost says the picture first.
std::string plain_caption(std::string_view event);

class ContactSheet {
public:
    explicit ContactSheet(std::uint64_t delay = 12, int thumb_width = 180, int max_pictures = 20)
        : delay_(delay), thumb_width_(thumb_width), max_pictures_(max_pictures) {}

    void offer(std::uint64_t frame, std::string label);
    // Called for every drawn frame; keeps a small copy when a moment is due.
    void frame_drawn(std::uint64_t frame, double time, int width, int height,
                     std::span<const std::uint8_t> rgba);
    std::size_t size() const { return moments_.size(); }
    // False with `problem` set when the PNG cannot be written (or nothing was captured).
    bool write(const std::filesystem::path& file, std::string& problem) const;

private:
    struct Moment {
        std::uint64_t frame;
        double time;
        std::vector<std::string> captions;
        cv::Mat picture;  // BGR
    };
    struct Pending {
        std::uint64_t frame, due;
        std::vector<std::string> captions;
    };

    std::uint64_t delay_;
    int thumb_width_;
    int max_pictures_;
    std::deque<Pending> pending_;  // by frame
    std::vector<Moment> moments_;
};

}  // namespace app
