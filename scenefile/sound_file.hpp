#pragma once
// Sound files: uncompressed 16-bit PCM WAV, mono or stereo.

#include <filesystem>
#include <string>

#include "host/assets.hpp"
#include "scenefile/load_budget.hpp"

namespace scenefile {

// Rates a clip may have; the mixer resamples to its own.
inline constexpr int kMinSoundRate = 8000;
inline constexpr int kMaxSoundRate = 192000;
struct SoundRead {
    host::SoundClipPtr sound;
    std::string refusal;  // what was found instead, when `sound` is empty
};
SoundRead read_wav(const std::filesystem::path& path, const std::string& name, LoadBudget& budget);

}  // namespace scenefile
