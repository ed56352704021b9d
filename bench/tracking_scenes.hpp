#pragma once
// The realistic evaluation's material: real photographs and artworks as
// targets, real photographs of clutter as backgrounds (all from the
// opencv-doc package; see docs/picture-licences.md), and camera-look
// sequences of them under every condition.

#include <filesystem>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "tracking/synth/sequence.hpp"

namespace bench {

inline const std::filesystem::path kDocData = "/usr/share/doc/opencv-doc/examples/data";

struct Picture {
    std::string file;
    std::string kind;
};

// Targets of different kinds: paintings, scene photographs, a poster of
// large lettering, low-texture logos, repeated patterns.
const std::vector<Picture>& target_pictures();
// Clutter: electronics, a shelf of books, toys, foliage, a page of text,
// a desk of objects.
const std::vector<std::string>& background_files();
// Pairs of pictures that look alike (the same scene lit or seen otherwise).
const std::vector<std::pair<std::string, std::string>>& similar_pairs();

bool have_pictures();
cv::Mat read_picture(const std::string& file);  // BGR

// The camera-look sequence of target `t` under `c`: its background and the
// picture's width (15, 25 or 40 % of the frame) rotate with `t`.
tracking::synth::Sequence camera_sequence(std::size_t t, tracking::synth::Condition c, int frames,
                                          std::uint64_t seed);

// The share of the frame's width target `t` takes in sequences of `seed`.
double picture_width(std::size_t t, std::uint64_t seed);

// `n` distinct distractor pictures: crops of the photographs that are no
// target and no background nor another view of one, at several places and
// scales.
std::vector<cv::Mat> distractors(std::size_t n);

}  // namespace bench
