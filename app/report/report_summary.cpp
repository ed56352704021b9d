/*
 * Appends the head of the page to the caller's string: a paragraph of totals, a list, then notes
 * for a cut trace or capped records. append_summary opens and closes the list, and its helpers add
 * whole items in between, so their call order is the order on the page. The run is only read and
 * must be finished, since spans and bands need their ends. Names and logged texts go through
 * append_html_text before they reach the markup.
 */
#include "app/report/report_summary.hpp"

#include <fmt/format.h>

#include "app/report/report_escape.hpp"

namespace app {

namespace {

// Lists past this many items end in "and N more".
constexpr std::size_t kMaxListed = 8;

// "9.9–15.7 s", frames on hover.
void append_span(std::string& out, const Run& run, std::uint64_t begin, std::uint64_t end) {
    // `end` is exclusive and must be above 0, or end - 1 wraps. A span [10, 25) is titled frames
    // 10–24, while its time runs to the start of frame 25.
    out += fmt::format("<span class=\"goto\" data-frame=\"{}\" title=\"frames {}\u2013{}\">", begin,
                       begin, end - 1);
    out += fmt::format("{:.1f}\u2013{:.1f} s</span>", time_of(run, begin), time_of(run, end));
}

void append_targets(std::string& out, const Run& run) {
    out += "<li><b>Targets</b> ";
    if (run.targets.empty()) out += "none found";
    for (std::size_t i = 0; i < run.targets.size(); ++i) {
        const TargetSpans& t = run.targets[i];
        if (i > 0) out += " \u00b7 ";
        out += "<span class=\"target\">";
        append_html_text(out, t.name);
        out += "</span> found ";
        for (std::size_t k = 0; k < t.found.size(); ++k) {
            if (k > 0) out += ", ";
            append_span(out, run, t.found[k].begin, t.found[k].end);
        }
    }
    out += "</li>\n";
}

void append_scenes(std::string& out, const Run& run) {
    out += "<li><b>Scenes</b> ";
    bool first = true;
    for (const SceneBand& b : run.scenes) {
        // An empty band has no last frame to name. Skipping it is why `first`, not the index,
        // decides on the separator.
        if (b.end <= b.begin) continue;
        if (!first) out += " \u00b7 ";
        first = false;
        out += fmt::format("scene {} ", b.scene);
        append_span(out, run, b.begin, b.end);
    }
    out += "</li>\n";
}

// The first lines of the marks of `kind`, each a link to its frame.
void append_marks(std::string& out, const Run& run, MarkKind kind, const char* title,
                  std::size_t total) {
    // `total` counts lines, not marks: one mark holds the lines of its frame, and a folded one
    // only those of its first frame.
    out += fmt::format("<li class=\"{}\"><b>{}</b> ", total > 0 ? "bad" : "good", title);
    if (total == 0) out += "none";
    std::size_t listed = 0;
    for (const Mark& m : run.marks) {
        if (m.kind != kind) continue;
        for (const std::string& line : m.lines) {
            // Leaves the inner loop only; later marks are still visited but add nothing. With 11
            // lines, 8 are listed and "and 3 more" follows.
            if (listed == kMaxListed) break;
            out += fmt::format(
                "<br><span class=\"goto\" data-frame=\"{}\">frame {} ({:.2f} s)</span> ", m.frame,
                m.frame, time_of(run, m.frame));
            append_html_text(out, line);
            ++listed;
        }
    }
    if (total > listed && listed > 0) out += fmt::format("<br>and {} more", total - listed);
    out += "</li>\n";
}

}  // namespace

void append_summary(std::string& out, const Run& run, std::span<const StageTime> stages) {
    const std::uint64_t frames = run.end_frame - run.first_frame;
    // The end is exclusive: with first_frame 0 and end_frame 100 this reads "100 frames (0–99)".
    // The class follows failed expectations alone, so logged errors do not change it.
    out += fmt::format(
        "<p class=\"summary {}\" id=\"summary\">{} frames ({}\u2013{}), {:.2f} s, {} lanes, {} "
        "expectations checked: {} passed, {} failed</p>\n",
        run.failed > 0 ? "failed" : "passed", frames, run.first_frame,
        run.end_frame == 0 ? 0 : run.end_frame - 1, time_of(run, run.end_frame), run.lanes.size(),
        run.passed + run.failed, run.passed, run.failed);
    out += "<ul id=\"overview\">\n";
    append_targets(out, run);
    append_scenes(out, run);
    append_marks(out, run, MarkKind::Error, "Errors", run.errors);
    append_marks(out, run, MarkKind::Failed, "Failed expectations", run.failed);
    append_stage_times(out, stages);
    out += "</ul>\n";
    if (!run.truncated.empty()) {
        out += "<p class=\"note bad\">The trace was cut short: ";
        append_html_text(out, run.truncated);
        out += ". The page shows the frames before the cut.</p>\n";
    }
    if (run.records_capped) {
        out += fmt::format(
            "<p class=\"note\">Only the first {} frames with marks keep their trace record.</p>\n",
            kMaxRecords);
    }
}

}  // namespace app
