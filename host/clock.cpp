/*
 * Moves a frame clock on by one frame per advance, using a fixed step or measured real time, and
 * derives scaled and unscaled times from that one step.
 */
#include "host/clock.hpp"

#include <algorithm>
#include <cmath>

namespace host {

void Clock::advance() {
    double step = 0.0;
    if (!started_) {
        started_ = true;
        frame_ = 0;
        last_ = std::chrono::steady_clock::now();
    } else {
        ++frame_;
        if (fixed()) {
            step = fixed_step_;
            if (next_step_ >= 0.0) {
                step = next_step_;
                // Keeps the surplus for later frames: 0.1 s staged at 60 fps adds 0.0833, so frame
                // 10 falls at 0.1667 + 0.0833 = 0.25.
                step_offset_ += next_step_ - fixed_step_;
                next_step_ = -1.0;
            }
        } else {
            const auto now = std::chrono::steady_clock::now();
            step = std::min(std::chrono::duration<double>(now - last_).count(), kMaxRealStep);
            last_ = now;
        }
    }
    // Frame x step keeps the fixed clock exact; staged long frames add
    // their surplus on top.
    unscaled_time_ =
        fixed() ? static_cast<double>(frame_) * fixed_step_ + step_offset_ : unscaled_time_ + step;
    scaled_time_ += static_cast<double>(time_scale_) * step;
    delta_ = static_cast<float>(static_cast<double>(time_scale_) * step);
    unscaled_delta_ = static_cast<float>(step);
}

bool Clock::set_next_step(double seconds) {
    // Zero is accepted. A step staged before the first advance waits through frame 0, and staging
    // again replaces it.
    if (!fixed() || !std::isfinite(seconds) || seconds < 0.0) return false;
    next_step_ = seconds;
    return true;
}

bool Clock::set_time_scale(float scale) {
    if (!std::isfinite(scale) || scale < 0.0f) return false;
    time_scale_ = scale;
    return true;
}

}  // namespace host
