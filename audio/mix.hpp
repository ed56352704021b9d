#pragma once
// A run's sound as one stereo track: every recorded start mixed in at its
// time, at the volume it was started with (the master volume already in
// it, so a clip started while sound is off stays silent).
//
// Sample arithmetic: a clip started at unscaled time t lands at sample
// round((t - begin) * rate); on a fixed 60 fps clock frame k has t = k / 60,
// so at 48000 Hz it lands at sample 800 k. A clip of another rate is
// resampled linearly; a mono clip is heard on both sides. Clips that run
// past the end are cut there; the sum is clamped to 16 bits.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/services.hpp"

namespace audio {

inline constexpr int kMixRate = 48000;

struct MixWindow {
    double begin = 0.0;      // unscaled time of the track's first sample
    std::size_t frames = 0;  // sample frames (pairs of left and right)
    int rate = kMixRate;
};

// Interleaved left, right; 2 × window.frames samples.
std::vector<std::int16_t> mix(const std::vector<host::SoundStart>& starts, const MixWindow& window);

// The sample frames of `drawn` pictures at `fps`: drawn × rate / fps.
std::size_t frames_for(std::uint64_t drawn, int fps, int rate = kMixRate);

}  // namespace audio
