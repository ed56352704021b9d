#pragma once
// How the renderer's pictures and videos are encoded. The defaults keep
// encoding at the renderer's speed; the commands' flags trade time for size.

namespace render {

struct EncoderSettings {
    // PNG compression, 0 (stored) to 12 (smallest, some forty times slower
    // than 1). Level 1 keeps up with the renderer (`--png-level`).
    int png_level = 1;
    // x264's own default preset ("medium") instead of "veryfast": smaller
    // files for about 2.3 times the encoding time (`--quality`).
    bool video_quality = false;
    // The MP4 gets a sound track, handed to finish() (AAC, muxed after the
    // frames are encoded, so they and their timing stay as without it).
    bool sound = false;
};

constexpr int kLowestPngLevel = 0;
constexpr int kHighestPngLevel = 12;

}  // namespace render
