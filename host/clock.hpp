#pragma once
// Frame clock. On the fixed clock, frame k has unscaled time k x step and the
// scaled time is a double sum of scale x step, so authored float waits are
// compared against an exact, drift-free clock. Frame 0 has a frame time of 0.

#include <chrono>
#include <cstdint>

namespace host {

class Clock {
public:
    // step > 0: fixed clock with that step; step == 0: real clock.
    explicit Clock(double fixed_step) : fixed_step_(fixed_step) {}

    void advance();

    bool fixed() const { return fixed_step_ > 0.0; }
    double fixed_step() const { return fixed_step_; }
    // The nominal step, also used on the real clock to size timer buckets.
    double nominal_step() const { return fixed() ? fixed_step_ : 1.0 / 60.0; }

    std::uint64_t frame() const { return frame_; }
    double time() const { return scaled_time_; }              // scaled seconds since frame 0
    double unscaled_time() const { return unscaled_time_; }   // seconds since frame 0
    float delta() const { return delta_; }                    // scaled frame time
    float unscaled_delta() const { return unscaled_delta_; }  // frame time without scale

    float time_scale() const { return time_scale_; }
    // Negative and non-finite scales are refused (kept at the last value).
    bool set_time_scale(float scale);

    // Fixed clock only: the next frame lasts `seconds` (unscaled) instead
    // of the step, and later frames go on from its end. Tools use it to
    // stage a long frame; a step of 0.1 s after frame 9 at 60 fps puts
    // frame 10 at 0.25 s and frame 11 at 0.2667 s.
    bool set_next_step(double seconds);

    // Longest real frame the clock will report, so a stall does not fire
    // every pending wait at once.
    static constexpr double kMaxRealStep = 1.0 / 3.0;

private:
    double fixed_step_;
    double next_step_ = -1.0;   // < 0: none staged
    double step_offset_ = 0.0;  // what staged steps added beyond frame x step
    std::uint64_t frame_ = 0;
    bool started_ = false;
    double scaled_time_ = 0.0;
    double unscaled_time_ = 0.0;
    float delta_ = 0.0f;
    float unscaled_delta_ = 0.0f;
    float time_scale_ = 1.0f;
    std::chrono::steady_clock::time_point last_{};
};

}  // namespace host
