#pragma once
// PNG files of rendered pictures (RGBA, rows top to bottom).

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "render/encoder_settings.hpp"
#include "render/picture.hpp"

namespace render {

class PngEncoder;

// Writes to `path` through a temporary file in the same folder and renames
// it (output/atomic_file.hpp), so a failed write leaves no partial picture.
// `level` as in EncoderSettings::png_level. False with `problem` set.
bool write_png(const std::filesystem::path& path, const Picture& picture, std::string& problem,
               int level = EncoderSettings{}.png_level);
// The same with an encoder kept from one picture to the next.
bool write_png(const std::filesystem::path& path, const Picture& picture, PngEncoder& encoder,
               std::string& problem);
// Reads any PNG as RGBA; false with `problem` set.
bool read_png(const std::filesystem::path& path, Picture& picture, std::string& problem);

}  // namespace render
