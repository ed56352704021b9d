#pragma once
// An MP4 of rendered frames made by ffmpeg, run as a child process with an
// argument vector (never through a shell). Frames go to its stdin as raw
// RGBA. ffmpeg writes to "<out>.partial" and the file is renamed only when
// ffmpeg succeeded, so a failed or abandoned run leaves no output file.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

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
               int height, int fps, std::string& problem);
    bool write_frame(std::span<const std::uint8_t> rgba, std::string& problem);
    // Waits for ffmpeg; true when the MP4 is in place.
    bool finish(std::string& problem);

private:
    void abandon();

    pid_t child_ = -1;
    int input_ = -1;
    std::filesystem::path out_, partial_;
};

}  // namespace render
