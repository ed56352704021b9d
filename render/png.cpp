/*
 * Turns a picture into a PNG file and a PNG file back into RGBA pixels. Both writers end in the
 * overload that takes an encoder, where the picture's size is checked before its encoded bytes go
 * to output::write_file. Reading loads the whole file into memory, and stb_image sees only bytes
 * that scenefile::png_decoder_refusal had no objection to.
 */
#include "render/png.hpp"

#include <stb_image.h>

#include <fstream>
#include <iterator>

#include "output/atomic_file.hpp"
#include "render/png_encoder.hpp"

#include "scenefile/png_chunks.hpp"

namespace render {

bool write_png(const std::filesystem::path& path, const Picture& picture, std::string& problem,
               int level) {
    PngEncoder encoder(level);
    return write_png(path, picture, encoder, problem);
}

bool write_png(const std::filesystem::path& path, const Picture& picture, PngEncoder& encoder,
               std::string& problem) {
    // The encoder copies height rows of width * 4 bytes without looking at the vector's size, so a
    // mismatch must stop here: a 2 × 3 picture has to hold exactly 24 bytes.
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.rgba.size() != static_cast<std::size_t>(picture.width) *
                                   static_cast<std::size_t>(picture.height) * 4) {
        problem = path.string() + ": expected a picture with RGBA pixels, found none";
        return false;
    }
    return output::write_file(path, encoder.encode(picture), problem);
}

bool read_png(const std::filesystem::path& path, Picture& picture, std::string& problem) {
    // A file that cannot be opened is not told apart here; it yields empty bytes.
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (const std::string refusal = scenefile::png_decoder_refusal(bytes); !refusal.empty()) {
        problem = path.string() + ": expected a PNG picture, found one that cannot be decoded (" +
                  refusal + ")";
        return false;
    }
    int w = 0, h = 0, channels = 0;
    // stb_image takes the length as an int, so more than 1 GiB is turned away before the cast. The
    // final 4 asks for RGBA whatever the file stores; `channels` only receives the file's own
    // count.
    stbi_uc* pixels =
        bytes.empty() || bytes.size() > 1u << 30
            ? nullptr
            : stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                    static_cast<int>(bytes.size()), &w, &h, &channels, 4);
    if (pixels == nullptr) {
        problem = path.string() + ": expected a PNG picture, found " +
                  (stbi_failure_reason() ? stbi_failure_reason() : "none");
        return false;
    }
    picture.width = w;
    picture.height = h;
    picture.rgba.assign(pixels,
                        pixels + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    stbi_image_free(pixels);
    return true;
}

}  // namespace render
