#pragma once
// The video encoder's steps that render and demo share around their run
// (the others are in run_steps.hpp).

#include <filesystem>
#include <optional>
#include <ostream>
#include <string_view>

#include "render/encoder_settings.hpp"
#include "render/video_encoder.hpp"

namespace app {

// ffmpeg, or none after noting that no video is made while `still_written`
// ("PNG frames are") still are.
std::optional<std::filesystem::path> find_video_encoder(std::string_view still_written,
                                                        std::ostream& err);

// What the run's MP4 is: the encoder, the file, the picture size and clock.
struct VideoRequest {
    const std::filesystem::path& ffmpeg;
    const std::filesystem::path& file;
    int width = 0, height = 0, fps = 0;
    const render::EncoderSettings& settings;
};
// Starts `video` with room for the run's sound; false after printing why.
bool start_video(render::VideoEncoder& video, const VideoRequest& request, std::ostream& err);

}  // namespace app
