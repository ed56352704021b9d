/*
 * Checks the limits that read_png and read_gltf put on content: the measured size of a PNG, the
 * bytes left in a LoadBudget, and the number of values in a glTF document. The tests write small
 * files or bare headers, read them directly, and compare the refusal text or Diagnostics with what
 * was taken from the budget. A read that succeeds lowers the budget it is given, so the order of
 * reads within a test matters.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "scenefile/asset_files.hpp"
#include "scenefile/temp_content.hpp"
#include "support/case_name.hpp"

namespace {

namespace fs = std::filesystem;
using probe::TempContent;

// Resolved from this source file's own path: two parents up is the tests folder.
const fs::path kLogo = fs::path(__FILE__).parent_path().parent_path() /
                       "sessions/format/content/textures/logo.png";  // 4x2

void put_u32be(std::string& out, std::uint32_t v) {
    // Highest byte first, as PNG stores its integers: 8193 (0x2001) becomes 00 00 20 01.
    for (int k = 3; k >= 0; --k)
        out += static_cast<char>((v >> (8 * k)) & 0xff);
}

// A PNG signature and header claiming `width` x `height` RGBA, with no
// pixel data: enough to be measured, not to be decoded.
std::string png_header(std::uint32_t width, std::uint32_t height) {
    std::string png = "\x89PNG\r\n\x1a\n";
    // Length of the IHDR data: 4 bytes of width, 4 of height and the 5 single bytes below.
    put_u32be(png, 13);
    png += "IHDR";
    put_u32be(png, width);
    put_u32be(png, height);
    // The explicit length keeps the zero bytes; built from the bare literal, the string would end
    // after two bytes.
    png += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, no interlace
    put_u32be(png, 0);                              // CRC, which the decoder does not check
    return png;
}

struct BadPng {
    const char* name;
    std::uint32_t width, height;
    const char* message;
};

class TextureRefuses : public ::testing::TestWithParam<BadPng> {};

TEST_P(TextureRefuses, BeforeDecodingAndSaysWhy) {
    const BadPng& c = GetParam();
    TempContent t;
    t.write("big.png", png_header(c.width, c.height));
    scenefile::LoadBudget budget;
    const scenefile::TextureRead read = scenefile::read_png(t.dir() / "big.png", "big", budget);
    EXPECT_FALSE(read.texture);
    EXPECT_NE(read.refusal.find(c.message), std::string::npos) << read.refusal;
    // Empty parentheses would mean that a message lost the reason it was to quote.
    EXPECT_EQ(read.refusal.find("()"), std::string::npos) << read.refusal;
    // A refused picture must cost nothing, so the default budget is still at its full limit.
    EXPECT_EQ(budget.texture_bytes, scenefile::kMaxTextureBytes);
}

// Each size breaks one rule by little or alone: 8193x1 has few pixels but too long a side,
// 8192x8192 has allowed sides but too many pixels, and 4097x4096 is 16781312 pixels, one row of
// 4096 past the limit.
INSTANTIATE_TEST_SUITE_P(
    Sizes, TextureRefuses,
    ::testing::Values(BadPng{"WiderThanASide", 8193, 1, "a PNG of 8193x1 (at most 8192 on a side)"},
                      BadPng{"PastThePixelCount", 8192, 8192,
                             "a PNG of 8192x8192 (at most 16777216 pixels)"},
                      BadPng{"JustPastThePixelCount", 4097, 4096, "(at most 16777216 pixels)"},
                      // Measurable but without pixels: the decoder's own reason is kept.
                      BadPng{"NoPixels", 4, 4, "a PNG that cannot be decoded ("}),
    testing_support::CaseName{});

// The logo decodes to 4 * 2 * 4 = 32 bytes. The first read leaves 8 of the 40, so the second, of
// the same file, no longer fits. The message names the fixed 512 MiB limit, not the 40 given here.
TEST(TextureBudget, DecodedBytesAreTakenFromTheContentsBudgetAndRefusedPastIt) {
    scenefile::LoadBudget budget{40, scenefile::kMaxMeshBytes};
    const scenefile::TextureRead first = scenefile::read_png(kLogo, "logo", budget);
    ASSERT_TRUE(first.texture) << first.refusal;
    EXPECT_EQ(budget.texture_bytes, 40u - 4u * 2u * 4u);
    const scenefile::TextureRead second = scenefile::read_png(kLogo, "logo", budget);
    EXPECT_FALSE(second.texture);
    EXPECT_NE(second.refusal.find("would take the content's textures past 512 MiB"),
              std::string::npos)
        << second.refusal;
}

// `count` buffers, each naming the same 400-byte file.
std::string gltf_with_buffers(int count) {
    std::string buffers;
    for (int i = 0; i < count; ++i)
        buffers += std::string(i ? ", " : "") + R"({"byteLength": 400, "uri": "data.bin"})";
    return R"({"asset": {"version": "2.0"}, "buffers": [)" + buffers + "]}";
}

// The glTF text and every buffer entry are charged, even when entries name the same file. After
// two.gltf less than 1200 bytes remain, while the buffers of five.gltf need 5 * 400 = 2000.
TEST(MeshBudget, BuffersAreTakenFromTheContentsBudgetAndRefusedPastIt) {
    TempContent t;
    t.write("meshes/data.bin", std::string(400, '\0'));
    t.write("meshes/two.gltf", gltf_with_buffers(2));
    t.write("meshes/five.gltf", gltf_with_buffers(5));
    const scenefile::ContentRoot root(t.dir());
    scenefile::LoadBudget budget{scenefile::kMaxTextureBytes, 2000};
    scenefile::Diagnostics diags;
    // Two buffers fit (the mesh itself has no primitive, which is its own problem).
    scenefile::read_gltf(t.dir() / "meshes/two.gltf", "two", "meshes/two.gltf", root, budget,
                         diags);
    // Measured rather than written as a number, so the sum below holds if the generated text
    // changes.
    const std::size_t two_size = fs::file_size(t.dir() / "meshes/two.gltf");
    EXPECT_EQ(budget.mesh_bytes, 2000u - two_size - 800u);
    ASSERT_EQ(diags.size(), 1u);
    EXPECT_NE(diags.items()[0].message.find("without a mesh primitive"), std::string::npos)
        << diags.to_string();

    scenefile::read_gltf(t.dir() / "meshes/five.gltf", "five", "meshes/five.gltf", root, budget,
                         diags);
    // Diagnostics accumulate over both reads, so the refusal of five.gltf is the second item.
    ASSERT_EQ(diags.size(), 2u);
    EXPECT_EQ(diags.items()[1].file, "meshes/five.gltf");
    EXPECT_NE(diags.items()[1].message.find("mesh data past 256 MiB in the whole content"),
              std::string::npos)
        << diags.to_string();
}

}  // namespace

namespace {

// The text is only about 6 MB, so it is the count of values, twice the million allowed, that has
// to stop it.
TEST(MeshBudget, ADocumentOfTooManyValuesIsRefusedBeforeItIsParsed) {
    // Two million empty nodes: small as text, gigabytes once parsed twice.
    TempContent t;
    std::string nodes;
    for (int i = 0; i < 2'000'000; ++i)
        nodes += i ? ",{}" : "{}";
    t.write("meshes/empty.gltf", R"({"asset": {"version": "2.0"}, "nodes": [)" + nodes + "]}");
    const scenefile::ContentRoot root(t.dir());
    scenefile::LoadBudget budget;
    scenefile::Diagnostics diags;
    EXPECT_EQ(scenefile::read_gltf(t.dir() / "meshes/empty.gltf", "empty", "meshes/empty.gltf",
                                   root, budget, diags),
              nullptr);
    ASSERT_EQ(diags.size(), 1u);
    EXPECT_NE(diags.items()[0].message.find("at most 1000000 are read"), std::string::npos)
        << diags.to_string();
}

}  // namespace
