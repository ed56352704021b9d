#include "tracking/jpeg_picture.hpp"

#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE declared

#include <jpeglib.h>

#include "tracking/exif_orientation.hpp"

namespace tracking {

namespace {

constexpr int kApp1 = JPEG_APP0 + 1;

// A fault ends the decode by a long jump; libjpeg's warnings (a damaged
// segment it decodes past) are not printed: the command reports what it
// must itself.
struct Errors {
    jpeg_error_mgr manager{};
    std::jmp_buf jump{};
};

[[noreturn]] void stop(j_common_ptr info) {
    std::longjmp(reinterpret_cast<Errors*>(info->err)->jump, 1);
}
void stay_silent(j_common_ptr) {}

// Owns libjpeg's state for one file.
class Decompressor {
public:
    explicit Decompressor(std::string_view bytes) : bytes_(bytes) {
        info_.err = jpeg_std_error(&errors_.manager);
        errors_.manager.error_exit = stop;
        errors_.manager.output_message = stay_silent;
    }
    ~Decompressor() {
        if (created_) jpeg_destroy_decompress(&info_);
    }
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;

    // The header, with the APP1 segments kept for their EXIF.
    bool read_header() {
        if (setjmp(errors_.jump) != 0) return false;
        jpeg_create_decompress(&info_);
        created_ = true;
        jpeg_mem_src(&info_, reinterpret_cast<const unsigned char*>(bytes_.data()),
                     static_cast<unsigned long>(bytes_.size()));
        jpeg_save_markers(&info_, kApp1, 0xffff);
        return jpeg_read_header(&info_, TRUE) == JPEG_HEADER_OK;
    }

    // Luma, or for a four-component (CMYK) file its four channels. The
    // saved segments are freed with the image: exif() before this.
    bool read_pixels(cv::Mat& out) {
        if (setjmp(errors_.jump) != 0) return false;
        const bool cmyk = info_.num_components == 4;
        info_.out_color_space = cmyk ? JCS_CMYK : JCS_GRAYSCALE;
        jpeg_start_decompress(&info_);
        out.create(int(info_.output_height), int(info_.output_width), cmyk ? CV_8UC4 : CV_8UC1);
        while (info_.output_scanline < info_.output_height) {
            JSAMPROW row = out.ptr(int(info_.output_scanline));
            jpeg_read_scanlines(&info_, &row, 1);
        }
        jpeg_finish_decompress(&info_);
        return true;
    }

    cv::Size size() const { return {int(info_.image_width), int(info_.image_height)}; }

    // The TIFF structure of the first APP1 segment, past its six-byte header.
    std::string_view exif() const {
        for (jpeg_saved_marker_ptr m = info_.marker_list; m != nullptr; m = m->next)
            if (m->marker == kApp1)
                return m->data_length > 6
                           ? std::string_view(reinterpret_cast<const char*>(m->data) + 6,
                                              m->data_length - 6)
                           : std::string_view();
        return {};
    }

private:
    std::string_view bytes_;
    jpeg_decompress_struct info_{};
    Errors errors_;
    bool created_ = false;
};

// The tracker's CMYK-to-grey step: each ink scaled by black, then the
// fixed-point 0.299/0.587/0.114 weights (14 bits) of red, green and blue
// on cyan, magenta and yellow.
cv::Mat cmyk_to_grey(const cv::Mat& cmyk) {
    constexpr int kShift = 14;
    constexpr int kRed = 4899, kGreen = 9617, kBlue = (1 << kShift) - kRed - kGreen;
    cv::Mat grey(cmyk.size(), CV_8U);
    for (int y = 0; y < cmyk.rows; ++y) {
        const cv::Vec4b* in = cmyk.ptr<cv::Vec4b>(y);
        unsigned char* out = grey.ptr(y);
        for (int x = 0; x < cmyk.cols; ++x) {
            const int k = in[x][3];
            const int c = k - ((255 - in[x][0]) * k >> 8);
            const int m = k - ((255 - in[x][1]) * k >> 8);
            const int ye = k - ((255 - in[x][2]) * k >> 8);
            out[x] = static_cast<unsigned char>(
                (kRed * c + kGreen * m + kBlue * ye + (1 << (kShift - 1))) >> kShift);
        }
    }
    return grey;
}

}  // namespace

bool is_jpeg(std::string_view bytes) {
    return bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xff &&
           static_cast<unsigned char>(bytes[1]) == 0xd8 &&
           static_cast<unsigned char>(bytes[2]) == 0xff;
}

std::optional<cv::Size> jpeg_size(std::string_view bytes) {
    if (!is_jpeg(bytes)) return std::nullopt;
    Decompressor jpeg(bytes);
    if (!jpeg.read_header()) return std::nullopt;
    return jpeg.size();
}

std::optional<cv::Mat> decode_jpeg(std::string_view bytes) {
    if (!is_jpeg(bytes)) return std::nullopt;
    Decompressor jpeg(bytes);
    if (!jpeg.read_header()) return std::nullopt;
    const int orientation = exif_orientation(jpeg.exif());
    cv::Mat pixels;
    if (!jpeg.read_pixels(pixels)) return std::nullopt;
    if (pixels.channels() == 4) pixels = cmyk_to_grey(pixels);
    return turn_upright(pixels, orientation);
}

}  // namespace tracking
