#pragma once
// Real photographs of a printed picture, run through `arprint track --json`:
// opencv-doc's graf1 in graf3 (its homography known) and box in
// box_in_scene, each scene written as six JPEG frames of a still camera.

#include <filesystem>
#include <ostream>

namespace bench::heldout {

// Prints a Markdown table of the photographs; nothing when opencv-doc is
// not installed.
void print_photos(const std::filesystem::path& arprint, const std::filesystem::path& work,
                  std::ostream& out);

}  // namespace bench::heldout
