#pragma once
// Which drawn frames `render` writes: `--frames A..B` (both included,
// frame numbers of the run: frame k is at k / fps seconds; "A.." runs to
// the end) and `--every N` (A, A + N, A + 2N, ...). The run itself still
// plays every frame, so what a frame shows never depends on the selection.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/run/scripted_run.hpp"

namespace app {

struct FrameSelection {
    std::uint64_t first = 0;
    std::optional<std::uint64_t> last;  // none: to the end
    std::uint64_t every = 1;

    // Every frame: a video of the selection is then the whole run's.
    bool all() const { return first == 0 && !last && every == 1; }
    bool selects(std::uint64_t frame) const {
        return frame >= first && (!last || frame <= *last) && (frame - first) % every == 0;
    }
};

// "A..B" or "A.."; nothing with `problem` set.
std::optional<FrameSelection> parse_frame_range(std::string_view text, std::string& problem);

// Passes the selected frames on to `output`, and only those.
class SelectedFrames final : public FrameOutput {
public:
    SelectedFrames(const FrameSelection& selection, FrameOutput& output)
        : selection_(selection), output_(output) {}
    bool frame_drawn(const DrawnFrame& frame, std::string& problem) override {
        return !selection_.selects(frame.frame) || output_.frame_drawn(frame, problem);
    }

private:
    FrameSelection selection_;
    FrameOutput& output_;
};

}  // namespace app
