#include "app/run/contact_sheet.hpp"

#include <fmt/format.h>

#include <algorithm>

#include <opencv2/imgproc.hpp>

#include "app/report/scaled_picture.hpp"
#include "render/png.hpp"

namespace app {

namespace {

constexpr int kFont = cv::FONT_HERSHEY_PLAIN;
constexpr double kFontScale = 0.85;
constexpr int kLineHeight = 12;

int text_width(const std::string& text) {
    int baseline = 0;
    return cv::getTextSize(text, kFont, kFontScale, 1, &baseline).width;
}

// Splits `text` into lines no wider than `width` pixels, at spaces; a word
// wider than a line is cut where it fills one.
std::vector<std::string> wrap(std::string_view text, int width) {
    std::vector<std::string> lines{""};
    const auto fits = [width](const std::string& s) { return text_width(s) <= width; };
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find(' ', start), text.size());
        std::string word(text.substr(start, end - start));
        start = end + 1;
        const std::string joined = lines.back() + (lines.back().empty() ? "" : " ") + word;
        if (fits(joined)) {
            lines.back() = joined;
            continue;
        }
        if (!lines.back().empty()) lines.emplace_back();
        while (!fits(word)) {
            std::size_t n = word.size() - 1;
            while (n > 1 && !fits(word.substr(0, n)))
                --n;
            lines.back() = word.substr(0, n);
            lines.emplace_back();
            word.erase(0, n);
        }
        lines.back() = word;
    }
    return lines;
}

// The last part of an object path: "Canvas/Menu/Settings" -> "Settings".
std::string_view last_part(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string plain_caption(std::string_view event) {
    const std::size_t space = event.find(' ');
    if (space == std::string_view::npos) return std::string(event);
    const std::string_view verb = event.substr(0, space), rest = event.substr(space + 1);
    if (verb == "found" || verb == "lost") return fmt::format("{} {}", rest, verb);
    if (verb == "open" || verb == "scene") return std::string(event);
    // "tap PATH", "drag PATH DX DY frames N", "set PATH.Type.field V": the
    // object by its name, the numbers left to the trace.
    const std::string_view subject = rest.substr(0, rest.find(' '));
    const std::size_t dot = subject.find('.', subject.rfind('/') + 1);
    return fmt::format("{} {}", verb, last_part(subject.substr(0, dot)));
}

void ContactSheet::offer(std::uint64_t frame, std::string label) {
    auto at = std::find_if(pending_.begin(), pending_.end(),
                           [frame](const Pending& p) { return p.frame >= frame; });
    if (at == pending_.end() || at->frame != frame)
        at = pending_.insert(at, Pending{frame, frame + delay_, {}});
    at->captions.push_back(plain_caption(label));
}

void ContactSheet::frame_drawn(std::uint64_t frame, double time, int width, int height,
                               std::span<const std::uint8_t> rgba) {
    if (pending_.empty() || frame < pending_.front().due) return;
    const int thumb_height = thumb_width_ * height / width;
    const cv::Mat picture = scaled_bgr(width, height, rgba, cv::Size(thumb_width_, thumb_height));
    for (; !pending_.empty() && frame >= pending_.front().due; pending_.pop_front())
        moments_.push_back({frame, time, std::move(pending_.front().captions), picture});
}

bool ContactSheet::write(const std::filesystem::path& file, std::string& problem) const {
    if (moments_.empty()) {
        problem = file.string() + ": no moment was captured";
        return false;
    }
    std::vector<const Moment*> kept;
    const std::size_t n = moments_.size(),
                      keep = std::min(n, static_cast<std::size_t>(std::max(max_pictures_, 1)));
    for (std::size_t i = 0; i < keep; ++i)
        kept.push_back(&moments_[keep == 1 ? 0 : i * (n - 1) / (keep - 1)]);

    // Every caption on lines of its own; the tallest tile sets the rows' height.
    constexpr int kGap = 6, kMargin = 3;
    constexpr std::size_t kColumns = 4;
    const int cell_w = thumb_width_;
    std::vector<std::vector<std::string>> lines(kept.size());
    std::size_t most_lines = 0;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        for (const std::string& caption : kept[i]->captions)
            for (std::string& line : wrap(caption, cell_w - 2 * kMargin))
                lines[i].push_back(std::move(line));
        most_lines = std::max(most_lines, lines[i].size());
    }
    const int caption_h = kLineHeight * static_cast<int>(most_lines + 1) + 2 * kMargin + 2;
    const int cell_h = moments_.front().picture.rows + caption_h;
    const int rows = static_cast<int>((kept.size() + kColumns - 1) / kColumns);
    cv::Mat sheet(rows * (cell_h + kGap) + kGap,
                  static_cast<int>(kColumns) * (cell_w + kGap) + kGap, CV_8UC3,
                  cv::Scalar(32, 32, 32));
    for (std::size_t i = 0; i < kept.size(); ++i) {
        const int x = kGap + static_cast<int>(i % kColumns) * (cell_w + kGap);
        const int y = kGap + static_cast<int>(i / kColumns) * (cell_h + kGap);
        kept[i]->picture.copyTo(sheet(cv::Rect(x, y, cell_w, kept[i]->picture.rows)));
        int line_y = y + kept[i]->picture.rows + kMargin + kLineHeight;
        const auto put = [&](const std::string& s, const cv::Scalar& colour) {
            cv::putText(sheet, s, cv::Point(x + kMargin, line_y), kFont, kFontScale, colour, 1,
                        cv::LINE_AA);
            line_y += kLineHeight;
        };
        put(fmt::format("frame {}  {:.2f} s", kept[i]->frame, kept[i]->time),
            cv::Scalar(255, 255, 255));
        for (const std::string& line : lines[i])
            put(line, cv::Scalar(170, 220, 255));
    }
    // Through the PNG writer, so the sheet is put in place whole or not at all.
    cv::Mat rgba;
    cv::cvtColor(sheet, rgba, cv::COLOR_BGR2RGBA);
    render::Picture picture{.width = rgba.cols, .height = rgba.rows, .rgba = {}};
    picture.rgba.assign(rgba.data, rgba.data + rgba.total() * rgba.elemSize());
    return render::write_png(file, picture, problem);
}

}  // namespace app
