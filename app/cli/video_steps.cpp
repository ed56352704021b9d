/*
 * Readies what the drawing commands need before their first frame: a folder, ffmpeg's path and a
 * started encoder. Each step prints its own problem, so a caller need only check the result.
 */
#include "app/cli/video_steps.hpp"

#include "app/run/frame_outputs.hpp"

namespace app {

bool make_output_folder(const std::filesystem::path& out, std::ostream& err) {
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    // A folder that already exists is no error, so a second run into it goes on.
    if (!ec) return true;
    err << "error: --out " << out.string() << ": " << ec.message() << '\n';
    return false;
}

std::optional<std::filesystem::path> find_video_encoder(std::string_view still_written,
                                                        std::ostream& err) {
    auto ffmpeg = render::find_ffmpeg();
    if (!ffmpeg)
        err << "note: ffmpeg is not on PATH, so no video is made (install the ffmpeg "
               "package); "
            << still_written << " still written\n";
    return ffmpeg;
}

bool start_video(render::VideoEncoder& video, const VideoRequest& request, std::ostream& err) {
    std::string problem;
    if (video.start(request.ffmpeg, request.file, request.width, request.height, request.fps,
                    problem, with_sound_track(request.settings)))
        return true;
    err << "error: " << problem << '\n';
    return false;
}

}  // namespace app
