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
        } else {
            const auto now = std::chrono::steady_clock::now();
            step = std::min(std::chrono::duration<double>(now - last_).count(), kMaxRealStep);
            last_ = now;
        }
    }
    unscaled_time_ = fixed() ? static_cast<double>(frame_) * fixed_step_ : unscaled_time_ + step;
    scaled_time_ += static_cast<double>(time_scale_) * step;
    delta_ = static_cast<float>(static_cast<double>(time_scale_) * step);
    unscaled_delta_ = static_cast<float>(step);
}

bool Clock::set_time_scale(float scale) {
    if (!std::isfinite(scale) || scale < 0.0f) return false;
    time_scale_ = scale;
    return true;
}

}  // namespace host
