/*
 * Encodes marked frames as JPEG data URIs while a run is drawn, and picks the ones to embed
 * afterwards. frame_drawn() sorts a frame into failures or other marks and keeps it if it falls on
 * that kind's stride; chosen() then thins both kinds to the cap without changing what is held.
 */
#include "app/report/report_thumbnails.hpp"

#include <algorithm>

#include <opencv2/imgcodecs.hpp>

#include "app/report/scaled_picture.hpp"

namespace app {

namespace {

// Small enough for a page of 200 of them to stay near a megabyte, clear
// enough to recognise a panel or a caption.
constexpr int kJpegQuality = 75;

// Three bytes become four digits; a remainder is padded with '='. The single byte 77 gives indices
// 19 and 16, so "TQ==".
std::string base64(std::span<const std::uint8_t> bytes) {
    static constexpr char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const std::uint32_t v = static_cast<std::uint32_t>(bytes[i]) << 16 |
                                static_cast<std::uint32_t>(bytes[i + 1]) << 8 | bytes[i + 2];
        for (int shift = 18; shift >= 0; shift -= 6)
            out += kDigits[(v >> shift) & 63];
    }
    if (const std::size_t rest = bytes.size() - i; rest > 0) {
        std::uint32_t v = static_cast<std::uint32_t>(bytes[i]) << 16;
        if (rest == 2) v |= static_cast<std::uint32_t>(bytes[i + 1]) << 8;
        out += kDigits[(v >> 18) & 63];
        out += kDigits[(v >> 12) & 63];
        out += rest == 2 ? kDigits[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// `keep` of `items` spread evenly, the first and the last among them.
template <class T>
std::vector<const T*> spread(const std::vector<T>& items, std::size_t keep) {
    std::vector<const T*> out;
    const std::size_t n = items.size();
    keep = std::min(keep, n);
    // Keeping 4 of 10 takes indices 0, 3, 6 and 9. A `keep` of 1 is handled apart because keep - 1
    // would divide by zero. The pointers last only while `items` is unchanged.
    for (std::size_t i = 0; i < keep; ++i)
        out.push_back(&items[keep == 1 ? 0 : i * (n - 1) / (keep - 1)]);
    return out;
}

}  // namespace

std::string jpeg_data_uri(int width, int height, std::span<const std::uint8_t> rgba,
                          int long_side) {
    if (width <= 0 || height <= 0 ||
        rgba.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)
        return {};
    // 1920 × 1080 with a long side of 320 becomes 320 × 180; 200 × 100 stays as it is.
    const double scale = std::min(1.0, static_cast<double>(long_side) / std::max(width, height));
    const cv::Size size(std::max(1, static_cast<int>(width * scale + 0.5)),
                        std::max(1, static_cast<int>(height * scale + 0.5)));
    std::vector<std::uint8_t> jpeg;
    if (!cv::imencode(".jpg", scaled_bgr(width, height, rgba, size), jpeg,
                      {cv::IMWRITE_JPEG_QUALITY, kJpegQuality}))
        return {};
    return "data:image/jpeg;base64," + base64(jpeg);
}

void ThumbnailSet::frame_drawn(std::uint64_t frame, const FrameMarks& marks, int width, int height,
                               std::span<const std::uint8_t> rgba) {
    if (!marks.any() || cap_ == 0) return;
    Kind& kind = kinds_[marks.failure ? 0 : 1];
    // Counts skipped frames too, so ordinals stay multiples of one grid when the stride doubles.
    const std::size_t ordinal = kind.offered++;
    if (ordinal % kind.stride != 0) return;
    std::string uri = jpeg_data_uri(width, height, rgba);
    if (uri.empty()) return;
    kind.kept.push_back({frame, ordinal, std::move(uri)});
    // With a cap of 200, the 401st picture (ordinal 400) doubles the stride to 2, and the 201 even
    // ordinals stay.
    if (kind.kept.size() <= 2 * cap_) return;
    kind.stride *= 2;
    std::erase_if(kind.kept, [&](const Kept& k) { return k.ordinal % kind.stride != 0; });
}

Thumbnails ThumbnailSet::chosen() const {
    Thumbnails out;
    const std::vector<const Kept*> failures = spread(kinds_[0].kept, cap_);
    // Cannot wrap: spread() returns at most cap_ failures.
    for (const Kept* k : spread(kinds_[1].kept, cap_ - failures.size()))
        out.emplace(k->frame, k->uri);
    for (const Kept* k : failures)
        out.emplace(k->frame, k->uri);
    return out;
}

}  // namespace app
