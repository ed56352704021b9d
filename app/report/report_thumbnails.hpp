#pragma once
// Small pictures of the frames a rendered run's report page marks, kept
// while the run is drawn and embedded in the page as data: URIs.
//
// A frame gets a picture when its trace line holds an event (an input, a
// poke, a found or lost, a scene switch) or a failure (an error, a failed
// expectation, an input that could not happen); it is the picture drawn at
// the end of that frame, so what a click in frame f did at once is on it.
// Pictures are JPEG, kThumbnailLongSide pixels on the long side.
//
// Cap rule: at most `cap` pictures (kMaxThumbnails). Failure frames claim
// places first, the other marked frames take the rest; within each, the
// kept frames are spread evenly over that kind's marked frames in run
// order, the first always among them. While the run goes, each kind keeps
// every k-th of its frames, k doubling whenever more than twice `cap` are
// held, so memory and encoding stay bounded however long the run, and a
// kind offered more than `cap` frames always has `cap` to choose from.

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "app/session/trace_writer.hpp"

namespace app {

inline constexpr int kThumbnailLongSide = 320;
inline constexpr std::size_t kMaxThumbnails = 200;

// Frame -> "data:image/jpeg;base64,…".
using Thumbnails = std::map<std::uint64_t, std::string>;

class ThumbnailSet {
public:
    explicit ThumbnailSet(std::size_t cap = kMaxThumbnails) : cap_(cap) {}

    // Called once per drawn frame with the marks of its trace line; `rgba`
    // holds `width` × `height` pixels, rows top to bottom.
    void frame_drawn(std::uint64_t frame, const FrameMarks& marks, int width, int height,
                     std::span<const std::uint8_t> rgba);
    // The pictures the page embeds, chosen by the cap rule.
    Thumbnails chosen() const;
    // Marked frames offered so far.
    std::size_t offered() const { return kinds_[0].offered + kinds_[1].offered; }

private:
    struct Kept {
        std::uint64_t frame = 0;
        std::size_t ordinal = 0;  // among the frames of its kind
        std::string uri;
    };
    struct Kind {
        std::vector<Kept> kept;
        std::size_t offered = 0;
        std::size_t stride = 1;
    };
    std::size_t cap_;
    Kind kinds_[2];  // failures, then the other marked frames
};

// "data:image/jpeg;base64,…" of a picture scaled to `long_side` pixels on
// its long side (never up); empty when it cannot be encoded.
std::string jpeg_data_uri(int width, int height, std::span<const std::uint8_t> rgba,
                          int long_side = kThumbnailLongSide);

}  // namespace app
