#pragma once
// A contact sheet of a run's key moments: small pictures with their frame,
// time and what happened, laid out in rows of four on one PNG.
//
// Moments are offered as the run goes. A moment is captured `delay` frames
// after it is offered, so what it caused (content fading in, a panel
// opening) is on the picture; moments offered while one is pending are
// merged into it. When more moments were captured than the sheet holds,
// evenly spaced ones are kept, the first and the last always among them.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

namespace app {

class ContactSheet {
public:
    explicit ContactSheet(std::uint64_t delay = 12, int thumb_width = 180, int max_pictures = 16)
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
        std::string label;
        cv::Mat picture;  // BGR
    };
    struct Pending {
        std::uint64_t due;
        std::string label;
    };

    std::uint64_t delay_;
    int thumb_width_;
    int max_pictures_;
    std::optional<Pending> pending_;
    std::vector<Moment> moments_;
};

}  // namespace app
