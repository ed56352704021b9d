/*
 * Mixes recorded sound starts into one interleaved 16-bit track. mix() lets add_clip() add each
 * clip to a float buffer, reading between clip frames through sample_at(), and converts to
 * integers only at the end. Overlapping clips can therefore exceed the 16-bit range while summing.
 */
#include "audio/mix.hpp"

#include <algorithm>
#include <cmath>

namespace audio {

namespace {

// The clip's sample of `channel` (0 left, 1 right) at fractional frame `at`.
float sample_at(const host::SoundClip& clip, double at, int channel) {
    const auto first = static_cast<std::size_t>(at);
    const auto frac = static_cast<float>(at - static_cast<double>(first));
    const std::size_t count = clip.frames();
    const auto c = static_cast<std::size_t>(clip.channels == 2 ? channel : 0);
    const auto step = static_cast<std::size_t>(clip.channels);
    const float a = clip.samples[first * step + c];
    // After the last frame the neighbour counts as silence, which avoids reading beyond the
    // samples.
    const float b = first + 1 < count ? clip.samples[(first + 1) * step + c] : 0.0f;
    return a + (b - a) * frac;
}

void add_clip(const host::SoundStart& start, const MixWindow& window, std::vector<float>& sum) {
    const host::SoundClip& clip = *start.clip;
    if (clip.frames() == 0 || clip.sample_rate <= 0 || start.volume <= 0.0f) return;
    const auto offset = std::llround((start.time - window.begin) * window.rate);
    // Clip frames per output frame: a 24000 Hz clip in a 48000 Hz window gives 0.5, so output
    // frame 3 reads position 1.5.
    const double ratio = static_cast<double>(clip.sample_rate) / window.rate;
    const auto length =
        static_cast<long long>(std::floor(static_cast<double>(clip.frames()) / ratio));
    // A clip begun 0.5 s before a 48000 Hz window has offset -24000, so i starts at 24000 and
    // lands on output frame 0. A clip wholly outside leaves from >= to and adds nothing.
    const long long from = std::max(0LL, -offset);
    const long long to = std::min(length, static_cast<long long>(window.frames) - offset);
    for (long long i = from; i < to; ++i) {
        const double at = static_cast<double>(i) * ratio;
        const auto out = static_cast<std::size_t>(offset + i) * 2;
        sum[out] += start.volume * sample_at(clip, at, 0);
        sum[out + 1] += start.volume * sample_at(clip, at, 1);
    }
}

}  // namespace

std::vector<std::int16_t> mix(const std::vector<host::SoundStart>& starts,
                              const MixWindow& window) {
    std::vector<float> sum(window.frames * 2, 0.0f);
    for (const host::SoundStart& start : starts)
        if (start.clip) add_clip(start, window, sum);
    std::vector<std::int16_t> out(sum.size());
    for (std::size_t i = 0; i < sum.size(); ++i)
        out[i] = static_cast<std::int16_t>(std::lround(std::clamp(sum[i], -32768.0f, 32767.0f)));
    return out;
}

std::size_t frames_for(std::uint64_t drawn, int fps, int rate) {
    if (fps <= 0) return 0;
    // Multiplying first keeps the remainder: 10 pictures at 7 fps and 48000 Hz give 68571, not
    // 68570.
    return static_cast<std::size_t>(drawn * static_cast<std::uint64_t>(rate) /
                                    static_cast<std::uint64_t>(fps));
}

}  // namespace audio
