// A target picture reads to the very pixels OpenCV's image codecs gave the
// tracker (so target models and feature caches stay as they were), for the
// shipped pictures, the photographs the bench uses and every kind of PNG
// and JPEG a target may come as; other formats and oversized pictures are
// refused naming the file.

#include <gtest/gtest.h>
#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "doc_data.hpp"
#include "scenefile/temp_content.hpp"
#include "tracking/error.hpp"
#include "tracking/printed_picture.hpp"
#include "tracking/target_picture.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// How the tracker read a target picture through OpenCV's codecs.
cv::Mat opencv_grey(const fs::path& file) {
    // A default cv::Mat reports one channel, so a file that declares no alpha falls through the
    // next check to the plain greyscale read.
    const cv::Mat raw = tracking::png_declares_alpha(file)
                            ? cv::imread(file.string(), cv::IMREAD_UNCHANGED)
                            : cv::Mat();
    if (raw.channels() != 4) return cv::imread(file.string(), cv::IMREAD_GRAYSCALE);
    cv::Mat grey;
    // Transparency is resolved while the picture is still in colour and the grey is taken from the
    // result, so the order of the two calls decides the rounding of blended pixels.
    cv::cvtColor(tracking::on_paper(raw), grey, cv::COLOR_BGR2GRAY);
    return grey;
}

// The ASSERTs return from this helper alone, so a caller looping over files goes on to the next
// one after a failure; each message therefore names its file.
void expect_read_as_opencv_did(const fs::path& file) {
    const cv::Mat expected = opencv_grey(file);
    // imread reports failure by returning an empty matrix, not by throwing; without this check
    // there would be no reference to compare with.
    ASSERT_FALSE(expected.empty()) << file;
    const cv::Mat grey = tracking::read_grey(file);
    ASSERT_EQ(grey.type(), CV_8UC1) << file;
    ASSERT_EQ(grey.size(), expected.size()) << file;
    // Type and size are asserted first because the element-wise comparison needs equal shapes. It
    // yields a nonzero mask value wherever two pixels differ, so a single pixel one grey level off
    // fails.
    EXPECT_EQ(cv::countNonZero(grey != expected), 0) << file;
}

// Looks at the folder itself, not at its subfolders, and matches extensions by case: "a.JPG" or
// "a.jpeg" is passed over. The order of the result is whatever the file system gives.
std::vector<fs::path> pictures_in(const fs::path& folder) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string ext = entry.path().extension().string();
        if (ext == ".png" || ext == ".jpg") found.push_back(entry.path());
    }
    return found;
}

TEST(TargetPicture, ShippedPicturesReadAsTheTrackerReadThem) {
    const fs::path root = ARPRINT_SOURCE_DIR;
    std::vector<fs::path> files;
    for (const char* folder :
         {"content/demo/targets", "content/demo/textures", "content/demo/recordings/clutter"})
        for (const fs::path& file : pictures_in(root / folder))
            files.push_back(file);
    // Guards against passing on nothing: with empty folders the loop below would have no file to
    // check and would succeed.
    ASSERT_GT(files.size(), 20u);
    for (const fs::path& file : files)
        expect_read_as_opencv_did(file);
}

// Every photograph of the package: the bench's targets, backgrounds and
// look-alike pairs among them.
TEST(TargetPicture, DocPhotographsReadAsTheTrackerReadThem) {
    if (!fs::is_directory(tracking_test::kDocData)) GTEST_SKIP() << "opencv-doc is not installed";
    int read = 0;
    for (const auto& entry : fs::directory_iterator(tracking_test::kDocData)) {
        std::string name = entry.path().filename().string();
        // The extension is judged after dropping a trailing ".gz", and doc_file is asked for the
        // shortened name: "graf1.png.gz" becomes "graf1.png".
        if (name.ends_with(".gz")) name.resize(name.size() - 3);
        if (!name.ends_with(".png") && !name.ends_with(".jpg")) continue;
        const auto file = tracking_test::doc_file(name);
        ASSERT_TRUE(file) << name;
        expect_read_as_opencv_did(*file);
        ++read;
    }
    // As with the shipped pictures, a floor on the count keeps a nearly empty folder from passing
    // unnoticed.
    EXPECT_GT(read, 50);
}

// A PNG of the given kind, with a texture that uses the whole value range.
struct PngKind {
    const char* name;
    int colour_type;
    // Bits per sample, or per palette index for palette pictures, where it also sets the palette's
    // size.
    int depth;
    bool interlaced = false;
    bool transparency = false;      // a tRNS chunk
    const char* colour_space = "";  // "gamma", "srgb" or none
};

void write_png(const fs::path& file, const PngKind& kind) {
    // The odd width makes rows of the shallow depths end inside a byte: 45 pixels of 1 bit take 6
    // bytes with 3 bits unused, and 45 of 4 bits take 23 with half a byte unused.
    constexpr png_uint_32 kWidth = 45, kHeight = 33;
    FILE* out = std::fopen(file.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, out);
    png_set_IHDR(png, info, kWidth, kHeight, kind.depth, kind.colour_type,
                 kind.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // One entry for each value an index can take, 4 at depth 2 and 256 at depth 8, so no pixel
    // bytes written below can point outside the palette.
    std::vector<png_color> palette(std::size_t(1) << kind.depth);
    std::vector<png_byte> alphas(palette.size());
    for (std::size_t i = 0; i < palette.size(); ++i) {
        // The casts wrap modulo 256, which scatters neighbouring entries: entry 40 gets red 280 -
        // 256 = 24, green 215, blue 520 - 512 = 8 and alpha 1160 - 1024 = 136.
        palette[i] = {png_byte(i * 7), png_byte(255 - i), png_byte(i * 13)};
        alphas[i] = png_byte(i * 29);
    }
    if (kind.colour_type == PNG_COLOR_TYPE_PALETTE)
        png_set_PLTE(png, info, palette.data(), int(palette.size()));
    // The members are index, red, green, blue, grey. libpng writes the part that suits the colour
    // type: the alpha list for a palette, grey 90 for a grey picture, or the colour (40, 90, 200)
    // for RGB.
    png_color_16 key{0, 40, 90, 200, 90};
    if (kind.transparency) png_set_tRNS(png, info, alphas.data(), int(alphas.size()), &key);
    if (std::string(kind.colour_space) == "gamma") png_set_gAMA(png, info, 1.0 / 2.2);
    if (std::string(kind.colour_space) == "srgb")
        png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
    // Writes the chunks that precede the pixels, so the palette, transparency and colour space
    // must all be set by now.
    png_write_info(png, info);
    // Follows from the header set above, with samples packed: 6 bytes for Grey1, 135 for Rgb8, 360
    // for Rgba16. The texture fills raw bytes and so serves all kinds alike.
    const std::size_t row_bytes = png_get_rowbytes(png, info);
    std::vector<png_byte> pixels(row_bytes * kHeight);
    // Column, row and a quadratic term are mixed so that neither rows nor columns simply repeat.
    // In Rgb8, byte 135 starts row 1: 4995 + 91 + 9 = 5095, which masks to 231.
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = png_byte((i * 37 + (i / row_bytes) * 91 + (i * i) % 23) & 255);
    std::vector<png_bytep> rows(kHeight);
    for (png_uint_32 y = 0; y < kHeight; ++y)
        rows[y] = pixels.data() + y * row_bytes;
    // Takes the whole image at once and runs the Adam7 passes itself, so interlaced kinds need no
    // loop of their own.
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // Closing flushes what stdio still buffers; the file is read back by its path right after this
    // function returns.
    std::fclose(out);
}

class PngKinds : public ::testing::TestWithParam<PngKind> {};

// A fixture of `kind` written as `name` by `write`, then read both ways.
template <class Kind>
void expect_fixture_read_as_opencv_did(const char* name,
                                       void (*write)(const fs::path&, const Kind&),
                                       const Kind& kind) {
    const probe::TempContent dir;
    const fs::path file = dir.dir() / name;
    write(file, kind);
    expect_read_as_opencv_did(file);
}

TEST_P(PngKinds, ReadAsTheTrackerReadThem) {
    expect_fixture_read_as_opencv_did("picture.png", write_png, GetParam());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Kinds, PngKinds, ::testing::Values(
    PngKind{"Grey1", PNG_COLOR_TYPE_GRAY, 1},
    PngKind{"Grey2", PNG_COLOR_TYPE_GRAY, 2},
    PngKind{"Grey4", PNG_COLOR_TYPE_GRAY, 4},
    PngKind{"Grey8", PNG_COLOR_TYPE_GRAY, 8},
    PngKind{"Grey16", PNG_COLOR_TYPE_GRAY, 16},
    PngKind{"Grey8Keyed", PNG_COLOR_TYPE_GRAY, 8, false, true},
    PngKind{"Grey8Gamma", PNG_COLOR_TYPE_GRAY, 8, false, false, "gamma"},
    PngKind{"Palette2", PNG_COLOR_TYPE_PALETTE, 2},
    PngKind{"Palette8", PNG_COLOR_TYPE_PALETTE, 8},
    PngKind{"Palette8Transparent", PNG_COLOR_TYPE_PALETTE, 8, false, true},
    PngKind{"Palette8Srgb", PNG_COLOR_TYPE_PALETTE, 8, false, false, "srgb"},
    PngKind{"Rgb8", PNG_COLOR_TYPE_RGB, 8},
    PngKind{"Rgb16", PNG_COLOR_TYPE_RGB, 16},
    PngKind{"Rgb8Keyed", PNG_COLOR_TYPE_RGB, 8, false, true},
    PngKind{"Rgb8Interlaced", PNG_COLOR_TYPE_RGB, 8, true},
    PngKind{"Rgb8Gamma", PNG_COLOR_TYPE_RGB, 8, false, false, "gamma"},
    PngKind{"Rgb8Srgb", PNG_COLOR_TYPE_RGB, 8, false, false, "srgb"},
    PngKind{"Rgb16Gamma", PNG_COLOR_TYPE_RGB, 16, false, false, "gamma"},
    PngKind{"GreyAlpha8", PNG_COLOR_TYPE_GRAY_ALPHA, 8},
    PngKind{"GreyAlpha16", PNG_COLOR_TYPE_GRAY_ALPHA, 16},
    PngKind{"Rgba8", PNG_COLOR_TYPE_RGBA, 8},
    PngKind{"Rgba16", PNG_COLOR_TYPE_RGBA, 16},
    PngKind{"Rgba8InterlacedGamma", PNG_COLOR_TYPE_RGBA, 8, true, false, "gamma"}),
    [](const auto& test) { return std::string(test.param.name); });
// clang-format on

// A JPEG of the given kind; `app1` is written as the first APP1 segment.
struct JpegKind {
    const char* name;
    int components;            // 1 grey, 3 colour, 4 CMYK
    bool full_chroma = false;  // 4:4:4 instead of 4:2:0
    bool progressive = false;
    // The segment's payload without marker or length; empty means no segment. A std::string keeps
    // the zero bytes that a C string would end at.
    std::string app1 = "";
};

void write_jpeg(const fs::path& file, const JpegKind& kind) {
    // Neither side is a multiple of 8 or 16, so the last blocks are only partly filled, and halved
    // chroma has to round up: 61x37 gives 31x19.
    constexpr int kWidth = 61, kHeight = 37;
    FILE* out = std::fopen(file.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    jpeg_compress_struct jpeg{};
    jpeg_error_mgr errors{};
    // Must be set before jpeg_create_compress, which already reports its errors through it.
    jpeg.err = jpeg_std_error(&errors);
    jpeg_create_compress(&jpeg);
    jpeg_stdio_dest(&jpeg, out);
    jpeg.image_width = kWidth;
    jpeg.image_height = kHeight;
    jpeg.input_components = kind.components;
    jpeg.in_color_space = kind.components == 1   ? JCS_GRAYSCALE
                          : kind.components == 4 ? JCS_CMYK
                                                 : JCS_RGB;
    // Reads the input colour space, so that comes first, and resets quality, scan script and
    // sampling, so the overrides below must come after it.
    jpeg_set_defaults(&jpeg);
    jpeg_set_quality(&jpeg, 85, TRUE);
    if (kind.progressive) jpeg_simple_progression(&jpeg);
    // By default luma is sampled 2x2 against 1x1 for the chroma components; lowering luma to 1x1
    // makes them all equal, which is 4:4:4.
    if (kind.full_chroma) jpeg.comp_info[0].h_samp_factor = jpeg.comp_info[0].v_samp_factor = 1;
    jpeg_start_compress(&jpeg, TRUE);
    // An extra marker is accepted only between jpeg_start_compress and the first scanline. The
    // library adds the segment's length itself.
    if (!kind.app1.empty())
        jpeg_write_marker(&jpeg, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(kind.app1.data()),
                          unsigned(kind.app1.size()));
    std::vector<JSAMPLE> row(std::size_t(kWidth * kind.components));
    for (int y = 0; y < kHeight; ++y) {
        // x counts samples, not pixels, so the components of one pixel differ. Sample 2 of row 1
        // is 74 + 91 + 2 * 13 = 191.
        for (std::size_t x = 0; x < row.size(); ++x)
            row[x] = JSAMPLE((x * 37 + std::size_t(y) * 91 + (x * std::size_t(y)) % 17 * 13) & 255);
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&jpeg, rows, 1);
    }
    jpeg_finish_compress(&jpeg);
    jpeg_destroy_compress(&jpeg);
    std::fclose(out);
}

// An EXIF segment whose first directory holds an orientation entry.
std::string exif(int orientation, bool big_endian = false) {
    const char o = char(orientation);
    // The lengths are spelled out because the literals contain zero bytes. The value's byte comes
    // at offset 19 in big-endian order and 18 in little-endian, with 6 or 7 zeros after it, so
    // both forms are 26 bytes long.
    const std::string tiff =
        big_endian ? std::string("MM\0\x2a\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0", 19) + o +
                         std::string(6, '\0')
                   : std::string("II\x2a\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0", 18) + o +
                         std::string(7, '\0');
    // The prefix makes 32 bytes in all, with the little-endian orientation byte at offset 24; the
    // case cut to 20 bytes therefore ends before its value.
    return std::string("Exif\0\0", 6) + tiff;
}

class JpegKinds : public ::testing::TestWithParam<JpegKind> {};

TEST_P(JpegKinds, ReadAsTheTrackerReadThem) {
    expect_fixture_read_as_opencv_did("picture.jpg", write_jpeg, GetParam());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Kinds, JpegKinds, ::testing::Values(
    JpegKind{"Grey", 1},
    JpegKind{"Colour", 3},
    JpegKind{"ColourFullChroma", 3, true},
    JpegKind{"Progressive", 3, false, true},
    JpegKind{"Cmyk", 4},
    JpegKind{"Upright", 3, false, false, exif(1)},
    JpegKind{"Mirrored", 3, false, false, exif(2)},
    JpegKind{"UpsideDown", 3, false, false, exif(3)},
    JpegKind{"MirroredVertically", 3, false, false, exif(4)},
    JpegKind{"Transposed", 3, false, false, exif(5)},
    JpegKind{"TurnedRight", 3, false, false, exif(6)},
    JpegKind{"Transversed", 3, false, false, exif(7)},
    JpegKind{"TurnedLeft", 1, false, false, exif(8)},
    JpegKind{"TurnedRightBigEndian", 3, false, false, exif(6, true)},
    JpegKind{"OrientationOutOfRange", 3, false, false, exif(9)},
    JpegKind{"ExifCutShort", 3, false, false, exif(6).substr(0, 20)},
    JpegKind{"ExifDirectoryOutside", 3, false, false, "Exif\0\0II\x2a\0\xff\xff\0\0"s},
    JpegKind{"NotExif", 3, false, false, "http://ns.adobe.com/xap/1.0/\0<x/>"s}),
    [](const auto& test) { return std::string(test.param.name); });
// clang-format on

std::string error_of(const fs::path& file) {
    try {
        tracking::read_grey(file);
    } catch (const tracking::TrackingError& e) {
        // Only a TrackingError is turned into text; another exception escapes and fails the test.
        // A picture that reads without error gives "", which matches none of the expected
        // messages.
        return e.what();
    }
    return "";
}

// A PNG signature, an IHDR chunk claiming `width` x `height` (with its
// CRC) and the start of an IDAT chunk, where the pixels would begin.
std::string png_claiming(png_uint_32 width, png_uint_32 height) {
    std::string ihdr = "IHDR";
    // PNG numbers are big-endian, so the highest byte goes first: 40000 is written as 00 00 9c 40.
    for (png_uint_32 v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            ihdr += char((v >> shift) & 0xff);
    ihdr += std::string("\x08\x00\x00\x00\x00", 5);
    // The checksum covers the chunk's type and data but not its length field, hence it is taken
    // over ihdr alone. It has to be right, or a decoder could reject the header for its checksum
    // instead of its size.
    const auto crc =
        png_uint_32(crc32(0, reinterpret_cast<const Bytef*>(ihdr.data()), uInt(ihdr.size())));
    std::string bytes("\x89PNG\r\n\x1a\n\0\0\0\x0d", 12);
    bytes += ihdr;
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes += char((crc >> shift) & 0xff);
    // The chunk announces 0x1000 = 4096 bytes, but just two follow, so any decoder that starts on
    // the pixels runs out of data.
    return bytes + std::string("\0\0\x10\0IDAT\x78\x9c", 10);
}

TEST(TargetPicture, OtherFormatsAndOversizedPicturesAreRefusedNamingTheFile) {
    const probe::TempContent dir;
    const fs::path bmp = dir.dir() / "picture.bmp";
    ASSERT_TRUE(cv::imwrite(bmp.string(), cv::Mat(40, 40, CV_8UC3, cv::Scalar(10, 200, 30))));
    EXPECT_EQ(error_of(bmp),
              bmp.string() + ": expected a PNG or JPEG picture, found another format");

    // Too many pixels, or too wide: refused before any is decoded.
    for (const auto& [width, height] : {std::pair{40000u, 30000u}, std::pair{70000u, 16u}}) {
        // Each pair breaks one limit only: 40000x30000 is 1.2 billion pixels with both sides under
        // 65500, while 70000x16 is just 1.12 million pixels but too wide.
        dir.write("huge.png", png_claiming(width, height));
        EXPECT_EQ(error_of(dir.dir() / "huge.png"),
                  (dir.dir() / "huge.png").string() + ": a picture of " + std::to_string(width) +
                      "x" + std::to_string(height) +
                      " pixels, expected at most 65500 on a side and 134217728 in all");
    }

    // A file as short as a format's signature names no format.
    dir.write("riff.png", "RIFF");
    EXPECT_EQ(error_of(dir.dir() / "riff.png"),
              (dir.dir() / "riff.png").string() + ": not a readable image");

    // Its header whole, its pixels cut off.
    dir.write("cut.png", png_claiming(64, 64));
    // 64x64 is well within both limits, so this failure comes from the pixel data and not from the
    // size check.
    EXPECT_EQ(error_of(dir.dir() / "cut.png"),
              (dir.dir() / "cut.png").string() + ": not a readable image");
}

// A JPEG cut short decodes as far as it goes, as it always did.
TEST(TargetPicture, AJpegCutShortReadsAsTheTrackerReadIt) {
    const probe::TempContent dir;
    const fs::path whole = dir.dir() / "whole.jpg";
    write_jpeg(whole, {"Colour", 3});
    std::ifstream in(whole, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Multiplying before dividing keeps the integer result close to two thirds. The helper's check
    // for an empty reference also confirms that OpenCV still gets a picture from what is left.
    dir.write("cut.jpg", bytes.substr(0, bytes.size() * 2 / 3));
    expect_read_as_opencv_did(dir.dir() / "cut.jpg");
}

}  // namespace
