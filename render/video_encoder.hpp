#pragma once
// An MP4 of rendered frames made by ffmpeg, run as a child process with an
// argument vector (never through a shell). Frames go to its stdin as raw
// RGBA, straight from the caller's buffer. ffmpeg writes into a uniquely
// named temporary beside the output that this process created (handed over
// as descriptor 3, so no path is opened twice), and the file is renamed into
// place only when ffmpeg exited 0, said nothing on stderr and left a
// complete MP4 (one with its moov box). Anything else leaves no output file.
//
// With a sound track the frames are encoded into memory first; finish()
// then has a second ffmpeg copy them and add the track as AAC, held to the
// same checks.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "output/atomic_file.hpp"
#include "render/encoder_settings.hpp"

namespace render {

// The ffmpeg executable on PATH, or nothing.
std::optional<std::filesystem::path> find_ffmpeg();

// Interleaved stereo 16-bit PCM.
struct SoundTrack {
    int rate = 48000;
    std::span<const std::int16_t> stereo;
};

class VideoEncoder {
public:
    VideoEncoder() = default;
    ~VideoEncoder();  // an unfinished encoding is abandoned: no output file
    VideoEncoder(const VideoEncoder&) = delete;
    VideoEncoder& operator=(const VideoEncoder&) = delete;

    bool start(const std::filesystem::path& ffmpeg, const std::filesystem::path& out, int width,
               int height, int fps, std::string& problem, const EncoderSettings& settings = {});
    bool write_frame(std::span<const std::uint8_t> rgba, std::string& problem);
    // Waits for ffmpeg; true when the MP4 is in place. `sound` is used when
    // the encoder was started with a sound track.
    bool finish(std::string& problem, const SoundTrack& sound = {});

private:
    // Descriptor `from` of this process becomes `to` in ffmpeg's.
    struct Handover {
        int from;
        int to;
    };
    // With `feed`, ffmpeg's stdin is a socket kept in `input_`.
    bool spawn(const std::filesystem::path& ffmpeg, const std::vector<std::string>& args,
               const std::vector<Handover>& handed, bool feed, std::string& problem);
    // Waits for the running ffmpeg; false with `problem` unless it exited 0,
    // said nothing and left a complete MP4 in `written`.
    bool wait_for_ffmpeg(int written, std::string& problem);
    bool add_sound(const SoundTrack& sound, std::string& problem);
    std::string what_ffmpeg_said() const;
    void abandon();

    pid_t child_ = -1;
    int input_ = -1;
    int said_ = -1;         // ffmpeg's stderr, kept in memory
    int frames_only_ = -1;  // the MP4 without sound, in memory, when one is added
    std::filesystem::path ffmpeg_;
    output::AtomicFile file_;
};

}  // namespace render
