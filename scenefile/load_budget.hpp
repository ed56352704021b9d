#pragma once
// What one content may hold decoded in memory. Each file read takes its
// share; a file that would go past what is left is refused, so a few small
// files that decode huge cannot exhaust memory together.

#include <cstddef>

namespace scenefile {

inline constexpr std::size_t kMaxTextureBytes = 512u * 1024u * 1024u;
inline constexpr std::size_t kMaxMeshBytes = 256u * 1024u * 1024u;
inline constexpr std::size_t kMaxSoundBytes = 256u * 1024u * 1024u;
struct LoadBudget {
    std::size_t texture_bytes = kMaxTextureBytes;  // decoded RGBA8 left
    std::size_t mesh_bytes = kMaxMeshBytes;        // glTF files and their buffers left
    std::size_t sound_bytes = kMaxSoundBytes;      // WAV sample data left
};

}  // namespace scenefile
