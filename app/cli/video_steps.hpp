#pragma once
// The steps render and demo share around their pictures: the output folder
// and the video encoder. Apart from run_steps.hpp because only the commands
// that draw link the encoder.

#include <filesystem>
#include <optional>
#include <ostream>
#include <string_view>

#include "render/encoder_settings.hpp"
#include "render/video_encoder.hpp"

namespace app {

// Makes the --out folder; false after printing why it cannot be made.
bool make_output_folder(const std::filesystem::path& out, std::ostream& err);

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
