#pragma once
// An MP4 of rendered frames made by ffmpeg, run as a child process with an
// argument vector (never through a shell). Frames go to its stdin as raw
// RGBA, straight from the caller's buffer. ffmpeg writes into a uniquely
// named temporary beside the output that this process created (handed over
// as descriptor 3, so no path is opened twice), and the file is renamed into
// place only when ffmpeg exited 0, said nothing on stderr and left a
// complete MP4 (one with its moov box). Anything else leaves no output file.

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

class VideoEncoder {
public:
    VideoEncoder() = default;
    ~VideoEncoder();  // an unfinished encoding is abandoned: no output file
    VideoEncoder(const VideoEncoder&) = delete;
    VideoEncoder& operator=(const VideoEncoder&) = delete;

    bool start(const std::filesystem::path& ffmpeg, const std::filesystem::path& out, int width,
               int height, int fps, std::string& problem, const EncoderSettings& settings = {});
    bool write_frame(std::span<const std::uint8_t> rgba, std::string& problem);
    // Waits for ffmpeg; true when the MP4 is in place.
    bool finish(std::string& problem);

private:
    bool spawn(const std::filesystem::path& ffmpeg, const std::vector<std::string>& args,
               std::string& problem);
    std::string what_ffmpeg_said() const;
    void abandon();

    pid_t child_ = -1;
    int input_ = -1;
    int said_ = -1;  // ffmpeg's stderr, kept in memory
    output::AtomicFile file_;
};

}  // namespace render
