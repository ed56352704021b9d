/*
 * Hands each drawn picture to its consumer: PNG queue, video encoder, thumbnails, contact sheet or
 * progress bar. The PNG and video outputs can fail and need finish after the last frame; the
 * others always return true.
 */
#include "app/run/frame_outputs.hpp"

#include <fmt/format.h>

#include "audio/mix.hpp"
#include "render/png.hpp"

namespace app {

bool PngFrames::frame_drawn(const DrawnFrame& frame, std::string& problem) {
    const auto file = folder_ / fmt::format("frame_{:06d}.png", frame.frame);
    if (!queue_.push(file, frame.shared, problem)) return false;
    // Counts pictures the queue accepted; a failed write may only surface in finish.
    ++written_;
    return true;
}

render::EncoderSettings with_sound_track(render::EncoderSettings settings) {
    settings.sound = true;
    return settings;
}

bool VideoFrames::frame_drawn(const DrawnFrame& frame, std::string& problem) {
    // The old count is tested, so only the first frame sets the time where the sound track will
    // begin.
    if (drawn_++ == 0) first_time_ = frame.time;
    return video_.write_frame(frame.shared, problem);
}

bool VideoFrames::finish(const host::Audio& audio, int fps, std::string& problem) {
    const std::vector<std::int16_t> track = audio::mix(
        audio.started(), {.begin = first_time_, .frames = audio::frames_for(drawn_, fps)});
    return video_.finish(problem, {.rate = audio::kMixRate, .stereo = track});
}

bool ThumbnailFrames::frame_drawn(const DrawnFrame& frame, std::string&) {
    const render::Picture& p = frame.picture;
    thumbnails_.frame_drawn(frame.frame, trace_.last_marks(), p.width, p.height, p.rgba);
    return true;
}

bool ContactSheetFrames::frame_drawn(const DrawnFrame& frame, std::string&) {
    // Offered before sheet_.frame_drawn, so events count their delay from this frame; several at
    // once merge into one moment.
    for (std::string& label : heard_)
        sheet_.offer(frame.frame, std::move(label));
    heard_.clear();
    const render::Picture& p = frame.picture;
    sheet_.frame_drawn(frame.frame, frame.time, p.width, p.height, p.rgba);
    return true;
}

void ContactSheetFrames::event(std::uint64_t, double, const std::string& text) {
    heard_.push_back(text);
}

bool ProgressFrames::frame_drawn(const DrawnFrame& frame, std::string&) {
    ++drawn_;
    bar_.update(drawn_, text_(frame, drawn_));
    return true;
}

}  // namespace app
