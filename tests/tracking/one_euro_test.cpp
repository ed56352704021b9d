// The corner filter: a still corner's jitter is smoothed away, while a
// corner that moves (a hand shaking, a sweep) is followed without lag.

#include <gtest/gtest.h>

#include <cmath>

#include "tracking/one_euro.hpp"

namespace {

using tracking::OneEuro;
using tracking::OneEuroSettings;

constexpr double kDt = 1 / 30.0;

// Mean distance of the filtered signal from `truth` over 90 frames of
// `truth` plus an alternating ±`jitter` px.
template <class Truth>
double mean_error(OneEuroSettings s, Truth truth, double jitter) {
    OneEuro f(s);
    double sum = 0;
    for (int i = 0; i < 90; ++i) {
        const double x = truth(i) + (i % 2 ? jitter : -jitter);
        sum += std::abs(f.filter(x, kDt) - truth(i));
    }
    return sum / 90;
}

// A tracked still picture's corners jitter by a few hundredths of a pixel.
constexpr double kJitter = 0.05;

TEST(OneEuro, SmoothsAStillCornersJitter) {
    const double error = mean_error(
        {}, [](int) { return 100.0; }, kJitter);
    EXPECT_LT(error, kJitter / 2);
}

// A hand shaking by a few pixels each frame: the kept filter stays within
// the jitter of it (unfiltered, the error is the jitter itself), where
// the first round's slow settings lagged more than half a pixel behind.
TEST(OneEuro, FollowsAShakingHand) {
    const auto shake = [](int i) { return 100.0 + 3.0 * std::sin(i * 1.3); };
    EXPECT_LT(mean_error({}, shake, kJitter), 2 * kJitter);
    EXPECT_GT(mean_error({true, 1.0, 1.0, 1.0, 0.0}, shake, kJitter), 0.5);
}

}  // namespace
