/*
 * Turns stage times into one HTML list item: a bar with segments sized by share, the total in
 * seconds, then a legend that gives a stage the same colour class as its segment.
 */
#include "app/report/report_stages.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "app/report/report_escape.hpp"

namespace app {

namespace {

// Stages past the palette's end take its colours again.
constexpr std::size_t kStageColours = 6;

}  // namespace

void append_stage_times(std::string& out, std::span<const StageTime> stages) {
    if (stages.empty()) return;
    double total = 0.0;
    // Clamped like the shares below, so that together they fill the bar.
    for (const StageTime& s : stages)
        total += std::max(0.0, s.seconds);
    out += "<li id=\"stages\"><b>Time by stage</b> <span class=\"stagebar\">";
    // A stage measured as less than nothing (clock rounding) is drawn as none.
    for (std::size_t i = 0; i < stages.size(); ++i) {
        // Stages of 1 s and 3 s get widths of 25.00% and 75.00%; a zero total gives 0 instead of a
        // division by zero.
        const double share = total > 0.0 ? std::max(0.0, stages[i].seconds) / total : 0.0;
        out += fmt::format("<span class=\"st{}\" style=\"width:{:.2f}%\" title=\"",
                           i % kStageColours, share * 100.0);
        append_html_text(out, stages[i].name);
        out += fmt::format(" {:.2f} s, {:.0f} %\"></span>", stages[i].seconds, share * 100.0);
    }
    out += fmt::format("</span> {:.2f} s:", total);
    for (std::size_t i = 0; i < stages.size(); ++i) {
        out += fmt::format(" <span class=\"stage\"><i class=\"st{}\"></i>", i % kStageColours);
        append_html_text(out, stages[i].name);
        out += fmt::format(" {:.2f} s</span>", stages[i].seconds);
    }
    out += "</li>\n";
}

}  // namespace app
