#pragma once
// One held-out case: a camera-look sequence of one held-out picture (or of
// none) written to disk the way a user's footage arrives, run through
// `arprint track --json`, and scored against its ground truth.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "tracking/quad.hpp"
#include "tracking/synth/sequence.hpp"

namespace bench::heldout {

enum class Encoding { Jpeg, Png, Video };

// How a case's frames reach the command, and what camera it is told of.
struct Footage {
    cv::Size size{640, 480};
    double fps = 30;
    Encoding encoding = Encoding::Jpeg;
    int crf = 16;  // a video's H.264 quality: 16 near lossless, 28 a phone's clip
    // A calibration file made at this size for the sequence's own camera;
    // empty: none is given.
    cv::Size calibration_size;
};

struct Case {
    std::string group;                   // the table's row
    std::optional<std::size_t> picture;  // none: target-free, every picture loaded
    bool printed = false;                // the picture as printed (heldout_print.hpp)
    bool bent = false;                   // and bowed
    bool all_loaded = false;             // every picture loaded, not the one in view alone
    std::size_t background = 0;
    tracking::synth::Condition condition = tracking::synth::Condition::Static;
    double width = 0.25;  // the picture's share of the frame's width
    int frames = 36;
    std::uint64_t seed = 1;
    Footage footage;
};

struct Score {
    int visible = 0;                 // frames in full view
    int hits = 0;                    // of those: found, within 5 px
    int found_visible = 0;           // of those: found
    int to_found = -1;               // frames from first full view to found; -1: never
    int false_found = 0;             // found events far off (20 px) or with nothing in view
    int wrong = 0;                   // found frames far off, or with nothing in view
    std::vector<double> pose_error;  // relative translation error, found frames
    std::string failure;             // the command failed: its stderr's last line
};

// Writes the case's frames under `dir`, runs `arprint` on them, scores them.
Score run_case(const Case& c, const std::filesystem::path& arprint,
               const std::filesystem::path& dir, const std::filesystem::path& cache);

}  // namespace bench::heldout
