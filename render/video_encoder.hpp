#pragma once
// An MP4 of rendered frames made by ffmpeg, run as a child process with an
// argument vector (never through a shell). Frames go to its stdin, a pipe,
// as raw RGBA: copied from the caller's bytes, or, for a shared picture at
// least as large as the pipe, spliced in without a copy (the pipe points
// at the picture's own pages until ffmpeg reads them, and the encoder keeps
// the picture until then, see write_frame). ffmpeg writes into a uniquely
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
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "output/atomic_file.hpp"
#include "render/encoder_settings.hpp"
#include "render/picture.hpp"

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
    // The same without a copy: the picture is held, unchanged, until ffmpeg
    // has read all of it (at most this one and the one before are held,
    // since a picture is spliced only when it is no smaller than the pipe),
    // or until ffmpeg is gone.
    bool write_frame(std::shared_ptr<const Picture> picture, std::string& problem);
    // Waits for ffmpeg; true when the MP4 is in place. `sound` is used when
    // the encoder was started with a sound track.
    bool finish(std::string& problem, const SoundTrack& sound = {});

private:
    // Descriptor `from` of this process becomes `to` in ffmpeg's.
    struct Handover {
        int from;
        int to;
    };
    // With `feed`, ffmpeg's stdin is a pipe whose end is kept in `input_`.
    bool spawn(const std::filesystem::path& ffmpeg, const std::vector<std::string>& args,
               const std::vector<Handover>& handed, bool feed, std::string& problem);
    // Waits for the running ffmpeg; false with `problem` unless it exited 0,
    // said nothing and left a complete MP4 in `written`.
    bool wait_for_ffmpeg(int written, std::string& problem);
    bool add_sound(const SoundTrack& sound, std::string& problem);
    // Every byte into the pipe, spliced or copied; false after abandoning
    // the encoding when ffmpeg stopped taking them.
    bool send(std::span<const std::uint8_t> bytes, bool splice, std::string& problem);
    // Lets go of the pictures ffmpeg has read all of.
    void release_read();
    std::string what_ffmpeg_said() const;
    void abandon();

    // A spliced picture and where its bytes end in the stream.
    struct Spliced {
        std::shared_ptr<const Picture> picture;
        std::uint64_t end = 0;
    };

    pid_t child_ = -1;
    int input_ = -1;
    std::size_t frame_bytes_ = 0;
    std::size_t pipe_bytes_ = 0;  // the pipe's capacity
    std::uint64_t sent_ = 0;      // bytes into the pipe so far
    std::deque<Spliced> spliced_;
    int said_ = -1;         // ffmpeg's stderr, kept in memory
    int frames_only_ = -1;  // the MP4 without sound, in memory, when one is added
    std::filesystem::path ffmpeg_;
    output::AtomicFile file_;
};

}  // namespace render
