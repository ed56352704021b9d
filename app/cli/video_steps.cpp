#include "app/cli/video_steps.hpp"

#include <string>

#include "app/run/frame_outputs.hpp"

namespace app {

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
