/*
 * Collects captioned thumbnails during a run and lays them out as one PNG. offer opens a pending
 * moment, frame_drawn turns it into a stored thumbnail once its due frame arrives, and write picks
 * from the stored ones. At most one moment waits at a time, and offer and frame_drawn must be
 * given frame numbers from the same count.
 */
#include "app/run/contact_sheet.hpp"

#include <fmt/format.h>

#include <opencv2/imgproc.hpp>

#include "app/report/scaled_picture.hpp"
#include "render/png.hpp"

namespace app {

void ContactSheet::offer(std::uint64_t frame, std::string label) {
    if (pending_) {
        // Only the label grows; the due frame stays that of the first offer, so a stream of events
        // cannot postpone the capture. With a delay of 12, offers at frames 30 and 35 share the
        // picture of frame 42.
        pending_->label += "; " + label;
        return;
    }
    pending_ = Pending{frame + delay_, std::move(label)};
}

void ContactSheet::frame_drawn(std::uint64_t frame, double time, int width, int height,
                               std::span<const std::uint8_t> rgba) {
    if (!pending_ || frame < pending_->due) return;
    // Keeps the frame's aspect, rounding down: 360x640 at 180 wide gives 320 high.
    const int thumb_height = thumb_width_ * height / width;
    moments_.push_back({frame, time, std::move(pending_->label),
                        scaled_bgr(width, height, rgba, cv::Size(thumb_width_, thumb_height))});
    pending_.reset();
}

namespace {

// Splits a label into lines of at most `width` characters at spaces.
std::vector<std::string> wrap(const std::string& text, std::size_t width) {
    std::vector<std::string> lines{""};
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(start, end - start);
        // The 1 is the joining space. A word longer than width gets a line of its own, uncut.
        if (!lines.back().empty() && lines.back().size() + 1 + word.size() > width)
            lines.emplace_back();
        lines.back() += (lines.back().empty() ? "" : " ") + word;
        start = end + 1;
    }
    return lines;
}

}  // namespace

bool ContactSheet::write(const std::filesystem::path& file, std::string& problem) const {
    if (moments_.empty()) {
        problem = file.string() + ": no moment was captured";
        return false;
    }
    std::vector<const Moment*> kept;
    const std::size_t n = moments_.size(),
                      keep = std::min(n, static_cast<std::size_t>(std::max(max_pictures_, 1)));
    // Integer steps from the first moment to the last: 31 moments with 16 kept gives 0, 2, 4 and
    // so on to 30. A single picture is taken from index 0, as keep - 1 would divide by zero.
    for (std::size_t i = 0; i < keep; ++i)
        kept.push_back(&moments_[keep == 1 ? 0 : i * (n - 1) / (keep - 1)]);

    constexpr int kCaption = 64, kGap = 6;
    constexpr std::size_t kColumns = 4;
    const int cell_w = thumb_width_, cell_h = moments_.front().picture.rows + kCaption;
    const int rows = static_cast<int>((kept.size() + kColumns - 1) / kColumns);
    cv::Mat sheet(rows * (cell_h + kGap) + kGap,
                  static_cast<int>(kColumns) * (cell_w + kGap) + kGap, CV_8UC3,
                  cv::Scalar(32, 32, 32));
    for (std::size_t i = 0; i < kept.size(); ++i) {
        const int x = kGap + static_cast<int>(i % kColumns) * (cell_w + kGap);
        const int y = kGap + static_cast<int>(i / kColumns) * (cell_h + kGap);
        kept[i]->picture.copyTo(sheet(cv::Rect(x, y, cell_w, kept[i]->picture.rows)));
        int line_y = y + kept[i]->picture.rows + 14;
        const auto put = [&](const std::string& s, const cv::Scalar& colour) {
            cv::putText(sheet, s, cv::Point(x + 2, line_y), cv::FONT_HERSHEY_PLAIN, 0.85, colour, 1,
                        cv::LINE_AA);
            line_y += 12;
        };
        put(fmt::format("frame {}  {:.2f} s", kept[i]->frame, kept[i]->time),
            cv::Scalar(255, 255, 255));
        const auto lines = wrap(kept[i]->label, 24);
        // Baselines lie 14, 26, 38, 50 and 62 below the picture, so the frame line and four label
        // lines just fit the 64 pixel caption.
        for (std::size_t l = 0; l < std::min<std::size_t>(lines.size(), 4); ++l)
            put(lines[l], cv::Scalar(170, 220, 255));
    }
    // Through the PNG writer, so the sheet is put in place whole or not at all.
    cv::Mat rgba;
    cv::cvtColor(sheet, rgba, cv::COLOR_BGR2RGBA);
    render::Picture picture{.width = rgba.cols, .height = rgba.rows, .rgba = {}};
    // cvtColor has just allocated rgba without row padding, so one range covers all its rows.
    picture.rgba.assign(rgba.data, rgba.data + rgba.total() * rgba.elemSize());
    return render::write_png(file, picture, problem);
}

}  // namespace app
