/*
 * Redraws one terminal line by starting it with a carriage return, and keeps it open until the
 * total is reached, finish() is called or the bar is destroyed.
 */
#include "app/run/progress_bar.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <string>

namespace app {

void ProgressBar::update(std::uint64_t done, std::string_view tail) {
    if (!shown_) return;
    constexpr std::uint64_t kWidth = 30;
    std::uint64_t filled = done % kWidth;
    std::string count = std::to_string(done);
    if (total_ > 0) {
        // Both divisions round down: 61 of 200 gives 30% and 9 filled cells, the same as 60 of
        // 200, so that update draws nothing.
        const auto percent = static_cast<int>(std::min<std::uint64_t>(done, total_) * 100 / total_);
        if (percent == last_percent_ && done != total_) return;
        last_percent_ = percent;
        filled = std::min(done, total_) * kWidth / total_;
        count = fmt::format("{:3d}%", percent);
    }
    err_ << fmt::format("\r[{}{}] {}", std::string(filled, '#'), std::string(kWidth - filled, '.'),
                        count);
    if (!tail.empty()) err_ << "  " << tail;
    err_ << std::flush;
    open_ = true;
    if (done == total_) finish();
}

void ProgressBar::finish() {
    if (!open_) return;
    err_ << '\n' << std::flush;
    open_ = false;
}

}  // namespace app
