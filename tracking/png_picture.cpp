#include "tracking/png_picture.hpp"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

namespace tracking {

namespace {

// The file's bytes as libpng reads them.
struct Source {
    std::string_view bytes;
    std::size_t at = 0;
};

void read_bytes(png_structp png, png_bytep out, png_size_t n) {
    auto* source = static_cast<Source*>(png_get_io_ptr(png));
    if (n > source->bytes.size() - source->at) png_error(png, "cut short");
    std::memcpy(out, source->bytes.data() + source->at, n);
    source->at += n;
}

// A fault ends the decode (the caller names the file); libpng's warnings
// (an odd colour profile, a bad ancillary CRC) are no reason to refuse a
// picture. Neither is printed: the command says what is wrong itself.
[[noreturn]] void stop(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
void ignore_warning(png_structp, png_const_charp) {}

// Owns libpng's state for one file.
class Reader {
public:
    explicit Reader(std::string_view bytes) : source_{bytes} {
        png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, stop, ignore_warning);
        if (png_ != nullptr) info_ = png_create_info_struct(png_);
        if (info_ != nullptr) png_set_read_fn(png_, &source_, read_bytes);
    }
    ~Reader() { png_destroy_read_struct(&png_, &info_, nullptr); }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    png_structp png() const { return png_; }
    png_infop info() const { return info_; }
    bool usable() const { return info_ != nullptr; }

private:
    Source source_;
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
};

// libpng reports a fault by a long jump back here; nothing on these two
// frames has a destructor to skip.
bool read_info(png_structp png, png_infop info) {
    if (setjmp(png_jmpbuf(png)) != 0) return false;
    png_read_info(png, info);
    return true;
}

bool declares_alpha(int colour_type) {
    return (colour_type & PNG_COLOR_MASK_ALPHA) != 0;
}

// The transformations that give grey, or BGRA for a file with alpha (its
// 16 bits kept, in this machine's byte order).
int set_transformations(png_structp png, png_infop info) {
    const int colour_type = png_get_color_type(png, info);
    const int depth = png_get_bit_depth(png, info);
    const bool colour = (colour_type & PNG_COLOR_MASK_COLOR) != 0;
    const bool bgra = declares_alpha(colour_type);
    if (!bgra && depth == 16) png_set_strip_16(png);
    if (bgra && depth == 16) png_set_swap(png);
    if (!bgra) png_set_strip_alpha(png);
    if (colour_type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (!colour && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (bgra && colour) png_set_bgr(png);
    if (bgra && !colour) png_set_gray_to_rgb(png);
    if (!bgra && colour) png_set_rgb_to_gray(png, PNG_ERROR_ACTION_NONE, 0.299, 0.587);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (!bgra) return CV_8UC1;
    return depth == 16 ? CV_16UC4 : CV_8UC4;
}

// The pixel type of the picture, or -1.
int prepare(png_structp png, png_infop info) {
    if (setjmp(png_jmpbuf(png)) != 0) return -1;
    return set_transformations(png, info);
}

// libpng keeps both sides below 2^31 (and by default below a million).
PngHeader header_of(const Reader& reader) {
    const int colour_type = png_get_color_type(reader.png(), reader.info());
    return {{int(png_get_image_width(reader.png(), reader.info())),
             int(png_get_image_height(reader.png(), reader.info()))},
            declares_alpha(colour_type)};
}

bool read_rows(png_structp png, png_infop info, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png)) != 0) return false;
    png_read_image(png, rows);
    png_read_end(png, info);
    return true;
}

}  // namespace

bool is_png(std::string_view bytes) {
    return bytes.size() >= 8 &&
           png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8) == 0;
}

std::optional<PngHeader> png_header(std::string_view bytes) {
    if (!is_png(bytes)) return std::nullopt;
    Reader reader(bytes);
    if (!reader.usable() || !read_info(reader.png(), reader.info())) return std::nullopt;
    return header_of(reader);
}

std::optional<cv::Mat> decode_png(std::string_view bytes) {
    if (!is_png(bytes)) return std::nullopt;
    Reader reader(bytes);
    if (!reader.usable() || !read_info(reader.png(), reader.info())) return std::nullopt;
    const PngHeader header = header_of(reader);
    const int type = prepare(reader.png(), reader.info());
    if (type < 0) return std::nullopt;
    cv::Mat picture(header.size, type);
    // What the transformations give is what the rows hold, or nothing is read.
    if (png_get_rowbytes(reader.png(), reader.info()) != picture.step[0]) return std::nullopt;
    std::vector<png_bytep> rows(std::size_t(picture.rows));
    for (int y = 0; y < picture.rows; ++y)
        rows[std::size_t(y)] = picture.ptr(y);
    if (!read_rows(reader.png(), reader.info(), rows.data())) return std::nullopt;
    return picture;
}

}  // namespace tracking
