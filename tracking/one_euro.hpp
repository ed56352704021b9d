#pragma once
// The One-Euro filter (Casiez et al. 2012): a low-pass filter whose cutoff
// rises with the signal's speed, so a still picture stops jittering while a
// moving one does not lag.

#include <array>

#include "tracking/settings.hpp"

namespace tracking {

class OneEuro {
public:
    OneEuro() = default;
    explicit OneEuro(OneEuroSettings s) : s_(s) {}
    // Filters one sample taken `dt` seconds after the previous one.
    double filter(double x, double dt);
    void reset() { primed_ = false; }

private:
    OneEuroSettings s_;
    bool primed_ = false;
    double x_ = 0, dx_ = 0;
};

// One filter per corner coordinate.
class QuadFilter {
public:
    QuadFilter() = default;
    explicit QuadFilter(OneEuroSettings s);
    std::array<float, 8> filter(const std::array<float, 8>& xy, double dt);
    void reset();

private:
    std::array<OneEuro, 8> f_;
};

}  // namespace tracking
