#pragma once
// The small panel over the `run` window's picture: the frame rate and the
// tracker's state, as text on a dark box.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace app {

// Frames per second over the last second or so of frames.
class FrameRate {
public:
    using Clock = std::chrono::steady_clock;
    // Counts a frame shown at `now`.
    void frame(Clock::time_point now);
    double per_second() const { return rate_; }

private:
    Clock::time_point since_{};
    int frames_ = 0;
    double rate_ = 0.0;
};

// Lines of text drawn into an RGBA picture, top row first, sized to fit.
struct OverlayPicture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
};
OverlayPicture overlay_picture(const std::vector<std::string>& lines);

}  // namespace app
