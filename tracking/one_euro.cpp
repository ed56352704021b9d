/*
 * Smooths each coordinate with two low-passes in a row: the first steadies the speed estimate, the
 * second uses a cutoff raised by that speed. Each result feeds the next call, so samples must
 * arrive in time order.
 */
#include "tracking/one_euro.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tracking {

namespace {

// Smoothing factor of a first-order low-pass at `cutoff` Hz for a step `dt`.
double alpha(double cutoff, double dt) {
    // At 1 Hz and a step of 1/30 s, tau is 0.159 s and the factor about 0.17.
    const double tau = 1.0 / (2.0 * std::numbers::pi * cutoff);
    return 1.0 / (1.0 + tau / dt);
}

}  // namespace

double OneEuro::filter(double x, double dt) {
    // Written as a negation so that a NaN step also restarts the filter.
    if (!primed_ || !(dt > 0.0)) {
        primed_ = true;
        x_ = x;
        dx_ = 0;
        return x;
    }
    const double dx = (x - x_) / dt;
    dx_ += alpha(s_.d_cutoff, dt) * (dx - dx_);
    const double cutoff = s_.min_cutoff + s_.beta * std::max(0.0, std::abs(dx_) - s_.speed_floor);
    x_ += alpha(cutoff, dt) * (x - x_);
    return x_;
}

QuadFilter::QuadFilter(OneEuroSettings s) {
    for (auto& f : f_)
        f = OneEuro(s);
}

std::array<float, 8> QuadFilter::filter(const std::array<float, 8>& xy, double dt) {
    std::array<float, 8> out;
    for (std::size_t i = 0; i < 8; ++i)
        out[i] = static_cast<float>(f_[i].filter(xy[i], dt));
    return out;
}

void QuadFilter::reset() {
    for (auto& f : f_)
        f.reset();
}

}  // namespace tracking
