#pragma once
// The held-out check's material: photographs and artworks from Debian
// packages other than opencv-doc (palapeli-data, python-matplotlib-data,
// lomiri-wallpapers-16.04; see docs/picture-licences.md), none of which the
// tracker's own bench or tests look at. They are read in place.

#include <filesystem>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

namespace bench::heldout {

struct Source {
    std::filesystem::path file;
    std::string name;  // short, for the tables
    std::string kind;
};

// Targets of different kinds: scene photographs, a portrait, nature close-ups,
// a repeated pattern, a wide logo of large lettering, a small clip-art with
// transparency, dogs at a wooden window, a low-texture still life.
const std::vector<Source>& pictures();
// Clutter: artists' brushes, foliage, a room of furniture and bottles, a
// stream among rocks and trees, a field of seed heads.
const std::vector<Source>& backgrounds();

// The packages whose files are missing; empty when every file is there.
std::vector<std::string> missing_packages();

// The picture as printed (transparency on white), BGR.
cv::Mat read_colour(const std::filesystem::path& file);

}  // namespace bench::heldout
