#pragma once
// The per-frame outputs a scripted run's commands choose from (see
// scripted_run.hpp): each gets every drawn picture, in the order added.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/report/report_thumbnails.hpp"
#include "app/run/contact_sheet.hpp"
#include "app/run/progress_bar.hpp"
#include "app/run/scripted_run.hpp"
#include "render/png_queue.hpp"
#include "render/video_encoder.hpp"

namespace app {

// frame_000000.png, ... in a folder, encoded on a worker thread from the
// drawn picture itself, which the worker holds until it is written (no
// copy; at most the queue's depth and the one being written are held);
// finish() waits for the last of them. With a `rule` (which must outlive the frames),
// each file is checked against the run's inputs and other outputs first.
class PngFrames final : public FrameOutput {
public:
    explicit PngFrames(std::filesystem::path folder, const render::EncoderSettings& settings = {},
                       const output::OutputRule* rule = nullptr)
        : folder_(std::move(folder)), queue_(settings, kQueueDepth, rule) {}
    bool frame_drawn(const DrawnFrame& frame, std::string& problem) override;
    // False with the first file that failed.
    bool finish(std::string& problem) { return queue_.finish(problem); }
    std::uint64_t written() const { return written_; }

private:
    static constexpr std::size_t kQueueDepth = 4;
    std::filesystem::path folder_;
    render::PngQueue queue_;
    std::uint64_t written_ = 0;
};

// The settings of an encoder whose MP4 gets the run's sound (see VideoFrames).
render::EncoderSettings with_sound_track(render::EncoderSettings settings);

// Every picture into an encoder started with_sound_track; finish() mixes the
// sound the run started into the track, its first sample at the first drawn
// frame, as long as the frames drawn.
class VideoFrames final : public FrameOutput {
public:
    explicit VideoFrames(render::VideoEncoder& video) : video_(video) {}
    bool frame_drawn(const DrawnFrame& frame, std::string& problem) override;
    bool finish(const host::Audio& audio, int fps, std::string& problem);

private:
    render::VideoEncoder& video_;
    double first_time_ = 0.0;
    std::uint64_t drawn_ = 0;
};

// The report page's pictures at the marks of each frame's trace line.
class ThumbnailFrames final : public FrameOutput {
public:
    explicit ThumbnailFrames(const TraceWriter& trace) : trace_(trace) {}
    bool frame_drawn(const DrawnFrame& frame, std::string& problem) override;
    const ThumbnailSet& thumbnails() const { return thumbnails_; }

private:
    const TraceWriter& trace_;
    ThumbnailSet thumbnails_;
};

// The contact sheet: every player event is offered at the next drawn frame,
// as are the moments a command offers itself.
class ContactSheetFrames final : public FrameOutput, public PlayerEvents {
public:
    bool frame_drawn(const DrawnFrame& frame, std::string& problem) override;
    void event(std::uint64_t frame, double time, const std::string& text) override;
    ContactSheet& sheet() { return sheet_; }

private:
    ContactSheet sheet_;
    std::vector<std::string> heard_;
};

// The progress line, its text told by the command.
class ProgressFrames final : public FrameOutput {
public:
    using Text = std::function<std::string(const DrawnFrame& frame, std::uint64_t drawn)>;
    ProgressFrames(ProgressBar& bar, Text text) : bar_(bar), text_(std::move(text)) {}
    bool frame_drawn(const DrawnFrame& frame, std::string& problem) override;
    std::uint64_t drawn() const { return drawn_; }

private:
    ProgressBar& bar_;
    Text text_;
    std::uint64_t drawn_ = 0;
};

}  // namespace app
