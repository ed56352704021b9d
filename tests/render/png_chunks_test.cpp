// PNGs that stb must not decode: a first IDAT chunk that is empty makes it
// read through a null pointer. Both readers refuse it before decoding and
// still read the same picture without the empty chunk.

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "render/png.hpp"
#include "scenefile/png_chunks.hpp"
#include "scenefile/temp_content.hpp"
#include "scenefile/texture_file.hpp"

namespace {

// PNG stores its integers with the highest byte first, so 2 becomes the bytes 0, 0, 0, 2 on any
// machine.
std::string big_endian(std::uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
            static_cast<char>(v)};
}

// Lays out a PNG chunk as length, type, data and checksum. The length counts the data alone, while
// the CRC covers type and data together. An empty chunk is therefore still 12 bytes long and well
// formed.
std::string chunk(const std::string& type, const std::string& data) {
    const std::string body = type + data;
    const auto crc =
        crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
    return big_endian(static_cast<std::uint32_t>(data.size())) + body +
           big_endian(static_cast<std::uint32_t>(crc));
}

// A 2x2 RGBA PNG whose image data is split over IDAT chunks of these sizes
// (0 = an empty chunk, -1 = the rest).
std::string png_with_idats(const std::vector<int>& sizes) {
    // Each row takes 1 + 2 * 4 = 9 bytes, so the two rows make 18 bytes before compression.
    const std::string rows(2 * (1 + 2 * 4), '\0');  // filter byte and two black pixels per row
    std::vector<Bytef> packed(compressBound(static_cast<uLong>(rows.size())));
    // compress() uses this both ways: it goes in as the buffer's capacity and comes back as the
    // bytes written. The data is then cut to that length, so no unused tail ends up in the IDAT
    // chunks.
    uLongf length = static_cast<uLongf>(packed.size());
    compress(packed.data(), &length, reinterpret_cast<const Bytef*>(rows.data()),
             static_cast<uLong>(rows.size()));
    std::string data(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(length));
    // The lengths are given explicitly because the header ends in zero bytes, which would
    // otherwise end the string early. The header describes a 2 by 2 picture with 8 bits per
    // channel in RGBA.
    std::string png =
        std::string("\x89PNG\r\n\x1a\n", 8) +
        chunk("IHDR", big_endian(2) + big_endian(2) + std::string("\x08\x06\0\0\0", 5));
    std::size_t at = 0;
    for (int size : sizes) {
        // A PNG's image data is its IDAT chunks joined in order, so any split means the same
        // picture. With {3, 0, -1} the chunks hold the first 3 bytes, nothing, and all from byte 3
        // on.
        const std::size_t n = size < 0 ? data.size() - at : static_cast<std::size_t>(size);
        png += chunk("IDAT", data.substr(at, n));
        at += n;
    }
    return png + chunk("IEND", "");
}

TEST(PngChunks, AnEmptyFirstIdatIsRefusedBeforeDecodingByEveryReader) {
    // clang-format off
    const struct { const char* name; std::vector<int> idats; const char* refusal; } cases[] = {
        {"one chunk", {-1}, ""},
        {"empty first chunk", {0, -1}, "the first IDAT chunk is empty"},
        {"empty later chunk", {3, 0, -1}, ""},
    };
    // clang-format on
    probe::TempContent dir;
    for (const auto& c : cases) {
        const std::string bytes = png_with_idats(c.idats);
        // The check works on the raw bytes and answers with a reason, or with an empty string when
        // it has no objection. Only an empty chunk in first place is refused; the third case has
        // one later on and must pass.
        EXPECT_EQ(scenefile::png_decoder_refusal(bytes), c.refusal) << c.name;
        dir.write("t.png", bytes);
        const auto path = dir.dir() / "t.png";
        // Each case gets a new budget, so what one picture uses cannot affect the next.
        scenefile::LoadBudget budget;
        const scenefile::TextureRead texture = scenefile::read_png(path, "t", budget);
        render::Picture picture;
        std::string problem;
        const bool read = render::read_png(path, picture, problem);
        if (*c.refusal == '\0') {
            EXPECT_TRUE(texture.texture && texture.texture->width == 2) << c.name;
            EXPECT_TRUE(read && picture.width == 2) << c.name << ": " << problem;
        } else {
            // Both readers carry the same reason inside a sentence of their own, so a change to
            // either wording shows up here.
            EXPECT_EQ(texture.refusal,
                      std::string("a PNG that cannot be decoded (") + c.refusal + ")");
            EXPECT_FALSE(read) << c.name;
            EXPECT_EQ(problem, path.string() +
                                   ": expected a PNG picture, found one that cannot be decoded (" +
                                   c.refusal + ")");
        }
    }
}

TEST(PngChunks, BytesThatAreNotAWholePngAreLeftToTheDecoder) {
    const std::string png = png_with_idats({-1});
    // The cuts fall at different points: 8 bytes are the signature alone, 20 end inside the header
    // chunk's data, and 40 end inside the IDAT chunk's type, since signature and header take 8 +
    // 25 = 33. The check must neither read past the end nor object.
    for (const std::string& bytes : {std::string(), std::string("not a png"), png.substr(0, 8),
                                     png.substr(0, 20), png.substr(0, 40)})
        EXPECT_EQ(scenefile::png_decoder_refusal(bytes), "") << bytes.size();
}

}  // namespace
