/*
 * Builds the whole report page as one string. The run's lanes, which are flat and keyed by object
 * path, are first turned into a tree, sorted by first change, with target subtrees moved to the
 * front. A page writer then appends rows to the shared string in the order they appear: ruler,
 * scenes, marks, targets, lanes, and last the JSON blocks and pictures. Tracks share one view box
 * in frame units, so frame numbers serve directly as x coordinates. Spans are half-open, so their
 * last shown frame is end - 1.
 */
#include "app/report/report_html.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <memory>

#include "app/report/report_escape.hpp"
#include "app/report/report_summary.hpp"

namespace app {

namespace {

// The CSS class of a mark's line. The return after the switch covers a value outside the
// enumerators.
const char* mark_class(MarkKind k) {
    switch (k) {
        case MarkKind::Event:
            return "event";
        case MarkKind::Log:
            return "log";
        case MarkKind::Error:
            return "error";
        case MarkKind::Link:
            return "link";
        case MarkKind::Passed:
            return "pass";
        case MarkKind::Failed:
            return "fail";
    }
    return "event";
}

// A mark's label beside it: its first line, paths cut to their last name
// ("click Canvas/Menu/Settings" reads "click Settings"), at most about 28
// characters, "+N" for its other lines.
std::string mark_label(const Mark& m) {
    std::string label;
    std::string_view text = m.lines.empty() ? std::string_view() : m.lines.front();
    if (m.kind == MarkKind::Passed || m.kind == MarkKind::Failed) {
        text = text.substr(0, text.find(':'));  // "line 7"
        label = std::string(text) + (m.kind == MarkKind::Failed ? " failed" : " held");
    } else {
        while (!text.empty()) {
            const std::size_t space = text.find(' ');
            std::string_view word = text.substr(0, space);
            if (const std::size_t slash = word.rfind('/'); slash != std::string_view::npos)
                word.remove_prefix(slash + 1);
            if (!label.empty()) label += ' ';
            label += word;
            if (space == std::string_view::npos) break;
            text.remove_prefix(space + 1);
        }
    }
    constexpr std::size_t kLabelBytes = 28;
    if (label.size() > kLabelBytes) {
        std::size_t cut = kLabelBytes;
        // UTF-8 continuation bytes have the top bits 10. If a three-byte character fills bytes 27
        // to 29, label[28] is a continuation, so the cut moves back to 27 and drops the character
        // whole. The ellipsis and "+N" come on top of the limit.
        while (cut > 0 && (static_cast<unsigned char>(label[cut]) & 0xc0) == 0x80)
            --cut;  // not inside a character
        label = label.substr(0, cut) + "…";
    }
    if (m.lines.size() > 1) label += fmt::format(" +{}", m.lines.size() - 1);
    return label;
}

// The mark rows above the lanes, by mark_row().
const char* const kMarkRowLabels[kMarkRows] = {"events", "log", "errors", "links", "expectations"};

// An object of the lane tree: its own lanes and its children, in the order
// of their first change.
struct Node {
    std::string name, path;
    // Starts at the maximum so that the first lane below the node sets it through std::min.
    std::uint64_t first_change = UINT64_MAX;
    // Points into the run's own lanes, so the run must stay alive and unchanged while the tree is
    // in use.
    std::vector<const Lane*> lanes;
    std::vector<std::unique_ptr<Node>> children;
    // Finds a child by name without owning it. The nodes live on the heap, so these pointers hold
    // when `children` is reordered or grows.
    std::map<std::string, Node*> by_name;
};

// Returns the child of that name, making it on first use, so lanes with a common path prefix meet
// in the same nodes.
Node& child(Node& parent, const std::string& name) {
    if (auto it = parent.by_name.find(name); it != parent.by_name.end()) return *it->second;
    auto n = std::make_unique<Node>();
    n->name = name;
    n->path = parent.path.empty() ? name : parent.path + '/' + name;
    Node& ref = *n;
    parent.by_name.emplace(name, &ref);
    parent.children.push_back(std::move(n));
    return ref;
}

// Splits each lane's object path at '/' and walks down from the root, making nodes as needed. A
// lane of "Canvas/Menu" hangs on Menu, below Canvas; if no lane names Canvas itself, that node
// just has no lanes of its own.
Node lane_tree(const Run& run) {
    Node root;
    for (const Lane& lane : run.lanes) {
        Node* at = &root;
        std::string_view rest = lane.object;
        while (true) {
            // Lowered on each ancestor on the way down, and on the final node after the loop, so a
            // parent sorts by the earliest change anywhere beneath it.
            at->first_change = std::min(at->first_change, lane.first_change);
            const std::size_t slash = rest.find('/');
            at = &child(*at, std::string(rest.substr(0, slash)));
            if (slash == std::string_view::npos) break;
            rest.remove_prefix(slash + 1);
        }
        at->first_change = std::min(at->first_change, lane.first_change);
        at->lanes.push_back(&lane);
    }
    return root;
}

// Orders siblings by earliest change at every depth. The sort is stable, so ties keep the order in
// which the run's lanes introduced them.
void sort_tree(Node& n) {
    std::stable_sort(n.children.begin(), n.children.end(), [](const auto& a, const auto& b) {
        return a->first_change < b->first_change;
    });
    for (auto& c : n.children)
        sort_tree(*c);
}

// The subtrees of the run's targets go first, in the order first found.
void targets_first(Node& root, const Run& run) {
    std::vector<std::unique_ptr<Node>> sorted;
    for (const TargetSpans& t : run.targets) {
        // A moved child leaves a null pointer behind. The check for `c` skips those here, and the
        // last loop then gathers the rest in their existing order.
        for (auto& c : root.children)
            if (c && c->name == t.name) sorted.push_back(std::move(c));
    }
    for (auto& c : root.children)
        if (c) sorted.push_back(std::move(c));
    root.children = std::move(sorted);
}

// A relative path as a URL: every byte but unreserved ones and '/' as %XX.
std::string url_of_path(std::string_view path) {
    std::string out;
    for (const char ch : path) {
        // Unsigned, so bytes from 0x80 up compare correctly and print as two hex digits: 0xe9
        // becomes %E9, a space %20. A '%' in the path is encoded too, as %25, so it is not read as
        // the start of an escape.
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '.' || c == '_' || c == '~' || c == '/')
            out += ch;
        else
            out += fmt::format("%{:02X}", c);
    }
    return out;
}

// Appends the page's rows to a string it shares with its caller. It holds references, so the run,
// the thumbnails and the string must outlive it, and methods must be called in page order because
// nothing is buffered.
class Page {
public:
    Page(const Run& run, const Thumbnails& thumbnails, std::string& out)
        : run_(run), thumbnails_(thumbnails), out_(out) {
        // Frames 10 up to but not including 60 give "10 0 50 1". The width is at least 1, since an
        // SVG with a zero-width view box is not drawn.
        view_box_ = fmt::format("{} 0 {} 1", run.first_frame,
                                std::max<std::uint64_t>(1, run.end_frame - run.first_frame));
    }

    // Leaves the <svg> open; the caller adds the shapes and closes it. `extra` is glued onto the
    // class name, so it must begin with a space.
    void track_open(const char* extra = "") {
        out_ += fmt::format("<svg class=\"track{}\" viewBox=\"{}\" preserveAspectRatio=\"none\">",
                            extra, view_box_);
    }
    // Text and hover are escaped, but `cls` is written as it is and needs a leading space like the
    // track's `extra`. Depth 2 indents by 4 + 2 * 12 = 28 pixels.
    void label(std::string_view text, std::string_view hover, int depth, const char* cls = "") {
        out_ += fmt::format("<span class=\"label{}\" style=\"padding-left:{}px\" title=\"", cls,
                            4 + depth * 12);
        append_html_text(out_, hover);
        out_ += "\">";
        append_html_text(out_, text);
        out_ += "</span>";
    }
    // Draws a lane's spans into a track that is already open. A routine's bars are named by
    // routine and object, an activity lane's by the object alone.
    void bars(const Lane& lane) {
        const std::string who =
            lane.routine.empty() ? lane.object : lane.routine + " on " + lane.object;
        for (const Span& s : lane.spans) {
            out_ += fmt::format(
                "<rect class=\"bar\" x=\"{}\" y=\"0.2\" width=\"{}\" height=\"0.6\"><title>",
                s.begin, s.end - s.begin);
            append_html_text(out_, who);
            // A span from 5 to 8 is 3 units wide and reads "frames 5–7".
            out_ += fmt::format(": frames {}\u2013{}", s.begin, s.end - 1);
            if (s.destroyed) out_ += fmt::format(", destroyed in frame {}", *s.destroyed);
            out_ += "</title></rect>";
            // Its end, drawn apart from a deactivation's: the object is gone.
            if (s.destroyed) {
                // The line stands at the bar's right edge, while `data-frame` and the title give
                // the frame of the destruction. The two can differ by one, because a bar is at
                // least one frame long.
                out_ += fmt::format(
                    "<line class=\"destroyed\" data-frame=\"{}\" x1=\"{}\" x2=\"{}\" y1=\"0\" "
                    "y2=\"1\"><title>",
                    *s.destroyed, s.end, s.end);
                append_html_text(out_, who);
                out_ += fmt::format(" destroyed in frame {}</title></line>", *s.destroyed);
            }
        }
    }

    void ruler() {
        out_ +=
            "<div class=\"row ruler\"><span class=\"label\">frame / seconds</span>"
            "<svg class=\"axis\" id=\"ruler\"></svg></div>\n";
    }

    void scenes() {
        out_ += "<div class=\"row\"><span class=\"label\" style=\"padding-left:4px\">scenes</span>";
        track_open();
        for (const SceneBand& b : run_.scenes) {
            // A scene that loads in the run's last frame begins at that frame + 1, which is also
            // the run's end. Its band is empty, and end - 1 would name a frame before its
            // beginning.
            if (b.end <= b.begin) continue;
            // The remainder of the scene number picks one of two styles, so neighbours with
            // consecutive numbers differ.
            out_ += fmt::format(
                "<rect class=\"band band{}\" x=\"{}\" y=\"0\" width=\"{}\" "
                "height=\"1\"><title>scene {}: "
                "frames {}\u2013{}</title></rect>",
                b.scene % 2, b.begin, b.end - b.begin, b.scene, b.begin, b.end - 1);
        }
        out_ += "</svg></div>\n";
    }

    // Writes one row for each mark row, even if it is empty. The grouping loop relies on the run's
    // marks being sorted by frame, so that marks of one bucket lie next to each other.
    void mark_rows() {
        std::vector<const Mark*> row_marks;
        for (std::size_t row = 0; row < kMarkRows; ++row) {
            row_marks.clear();
            for (const Mark& m : run_.marks)
                if (mark_row(m.kind) == row) row_marks.push_back(&m);
            out_ += "<div class=\"row marks\">";
            label(kMarkRowLabels[row], kMarkRowLabels[row], 0);
            out_ += "<div class=\"markbox\">";
            track_open();
            // Past the cap, marks within one bucket of frames are one mark;
            // a bucket gathers whole buckets of a row folded while reading.
            const std::uint64_t frames =
                std::max<std::uint64_t>(1, run_.end_frame - run_.first_frame);
            // The number of frames each mark of this row already covers after folding in the
            // builder.
            const std::uint64_t folded = run_.mark_width[row];
            // Division rounded up: the fewest frames per bucket that bring the row down to the
            // cap.
            const std::uint64_t wanted = (frames + kMaxMarksPerRow - 1) / kMaxMarksPerRow;
            // Rounded up to a multiple of `folded`, so no mark folded earlier straddles two
            // buckets: wanting 5 with marks 4 wide gives (5 + 3) / 4 * 4 = 8. Both grids count
            // from the run's first frame, which this depends on.
            const std::uint64_t bucket =
                row_marks.size() <= kMaxMarksPerRow ? 1 : (wanted + folded - 1) / folded * folded;
            for (std::size_t i = 0; i < row_marks.size();) {
                const std::uint64_t slot = (row_marks[i]->frame - run_.first_frame) / bucket;
                std::size_t j = i;
                bool failed = false;
                // Even with a bucket of 1 this joins marks of different kinds in one frame, such
                // as a passed and a failed check. One failure among them makes the whole mark
                // failed.
                while (j < row_marks.size() &&
                       (row_marks[j]->frame - run_.first_frame) / bucket == slot) {
                    failed = failed || row_marks[j]->kind == MarkKind::Failed;
                    ++j;
                }
                mark(row_marks, i, j, failed);
                i = j;
            }
            out_ += "</svg><div class=\"mark-labels\"></div></div></div>\n";
        }
    }

    // Marks [from, to) of a row as one: the first frame's, the others counted.
    void mark(const std::vector<const Mark*>& marks, std::size_t from, std::size_t to,
              bool failed) {
        const Mark& m = *marks[from];
        const MarkKind kind = failed ? MarkKind::Failed : m.kind;
        std::string thumb;
        // A mark folded while read spans its frames: any picture among them.
        for (std::size_t i = from; i < to && thumb.empty(); ++i)
            if (auto it = thumbnails_.lower_bound(marks[i]->frame);
                it != thumbnails_.end() && it->first <= marks[i]->last)
                thumb = fmt::format(" data-thumb=\"{}\"", it->first);
        // The ".5" puts the line in the middle of its frame: frame 12 is drawn at 12.5.
        out_ += fmt::format(
            "<line class=\"mark {}\" data-frame=\"{}\"{} x1=\"{}.5\" x2=\"{}.5\" y1=\"0\" "
            "y2=\"1\" data-label=\"",
            mark_class(kind), m.frame, thumb, m.frame, m.frame);
        append_html_text(out_, mark_label(m));
        out_ += fmt::format("\"><title>frame {}", m.frame);
        std::uint64_t frames = 0, last = m.frame;
        for (std::size_t i = from; i < to; ++i) {
            // A frame shared by two neighbouring marks is counted once. A passed and a failed
            // check, both in frame 9, add 1 and then 1 - 1, so the title mentions no further
            // frames.
            const bool shared = i > from && marks[i]->frame == marks[i - 1]->last;
            frames += marks[i]->frames - (shared ? 1 : 0);
            last = std::max(last, marks[i]->last);
        }
        if (frames > 1) out_ += fmt::format(" and {} more frames up to {}", frames - 1, last);
        // Just the first mark's lines are listed; the rest of the group shows up in the frame
        // count alone.
        for (const std::string& line : m.lines) {
            out_ += '\n';
            append_html_text(out_, line);
        }
        out_ += "</title></line>";
    }

    // A row per target, its found spans as bars, above the lanes.
    void targets() {
        for (const TargetSpans& t : run_.targets) {
            out_ += "<div class=\"row target\">";
            label(t.name + " found", t.name + " found (from its found and lost events)", 0);
            track_open(" found");
            for (const Span& s : t.found) {
                out_ += fmt::format(
                    "<rect class=\"bar\" x=\"{}\" y=\"0.15\" width=\"{}\" height=\"0.7\"><title>",
                    s.begin, s.end - s.begin);
                append_html_text(out_, t.name);
                out_ += fmt::format(" found: frames {}\u2013{}</title></rect>", s.begin, s.end - 1);
            }
            out_ += "</svg></div>\n";
        }
    }

    // Writes an object's row, its routine rows and then its children, recursively. An object with
    // children becomes an open <details> whose summary is its own row, so folding it hides its
    // routines and everything below.
    void node(const Node& n, int depth) {
        const Lane* activity = nullptr;
        // The lane without a routine name is the object's own activity. A node that lacks one,
        // such as a parent that never changed itself, is still drawn, with an empty track and the
        // "quiet" class.
        for (const Lane* l : n.lanes)
            if (l->routine.empty()) activity = l;
        const bool group = !n.children.empty();
        out_ +=
            group ? "<details open class=\"group\"><summary class=\"row\">" : "<div class=\"row\">";
        label(n.name, n.path, depth, activity ? "" : " quiet");
        track_open();
        if (activity) bars(*activity);
        out_ += "</svg>";
        out_ += group ? "</summary>\n" : "</div>\n";
        // Routine rows follow once the object's own row is closed, indented one level deeper like
        // its children.
        for (const Lane* l : n.lanes) {
            if (!l->routine.empty()) {
                out_ += "<div class=\"row routine\">";
                label(l->routine, l->routine + " on " + l->object, depth + 1);
                track_open(" routines");
                bars(*l);
                out_ += "</svg></div>\n";
            }
        }
        for (const auto& c : n.children)
            node(*c, depth + 1);
        if (group) out_ += "</details>\n";
    }

    // Writes the data behind the timeline as JSON blocks: trace records keyed by frame number, and
    // the clock as [frame, time, step] triples. Both go through json_for_script, so their text
    // cannot end the script element.
    void data() {
        scenefile::Json records = scenefile::Json::object();
        for (const auto& [frame, line] : run_.records)
            records[std::to_string(frame)] = line;
        scenefile::Json clock = scenefile::Json::array();
        for (const ClockPoint& p : run_.clock)
            clock.push_back({p.frame, p.time, p.step});
        out_ += "<script type=\"application/json\" id=\"records\">" + json_for_script(records) +
                "</script>\n";
        out_ += "<script type=\"application/json\" id=\"clock\">" + json_for_script(clock) +
                "</script>\n";
        // Without pictures, neither the hidden block nor the hover box is written.
        if (thumbnails_.empty()) return;
        out_ += "<div id=\"thumbs\" hidden>";
        for (const auto& [frame, uri] : thumbnails_) {
            // `data-frame` here is the value that a mark's `data-thumb` refers to.
            out_ += fmt::format("<img class=\"thumb\" data-frame=\"{}\" alt=\"frame {}\" src=\"",
                                frame, frame);
            append_html_text(out_, uri);
            out_ += "\">";
        }
        out_ +=
            "</div>\n<div id=\"hover\" hidden><img id=\"hover-thumb\" alt=\"\">"
            "<span id=\"hover-text\"></span></div>\n";
    }

private:
    const Run& run_;
    const Thumbnails& thumbnails_;
    std::string& out_;
    // Built once in the constructor, so the tracks cover exactly the same range of frames.
    std::string view_box_;
};

}  // namespace

std::string report_html(const Run& run, const std::string& title, const Thumbnails& thumbnails,
                        std::string_view video, std::span<const StageTime> stages) {
    std::string out;
    std::size_t pictures = 0;
    for (const auto& [frame, uri] : thumbnails)
        pictures += uri.size() + 64;
    // A rough size to save reallocations; the string still grows if the page turns out larger.
    // Picture URIs are counted in full, plus 64 bytes each for their tags.
    out.reserve(64 * 1024 + run.lanes.size() * 256 + run.marks.size() * 160 + pictures);
    out +=
        "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n"
        // Nothing may be fetched but the run's own video beside the page.
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
        "style-src 'unsafe-inline'; script-src 'unsafe-inline'; img-src data:";
    // Without this, default-src 'none' would also block the video.
    if (!video.empty()) out += "; media-src 'self'";
    out += "\">\n<title>";
    out += "Run report: " + html_text(title);
    out += "</title>\n<style>";
    // The page's fixed style goes in unescaped, as does the script at the end: HTML entities are
    // not decoded inside these elements.
    out += kReportStyle;
    out += "</style></head>\n";
    out += fmt::format("<body data-first=\"{}\" data-end=\"{}\"", run.first_frame, run.end_frame);
    // Left out when nothing failed, because 0 would be a valid frame number.
    if (run.has_failure) out += fmt::format(" data-first-failure=\"{}\"", run.first_failure);
    out += ">\n<header><h1>Run report: " + html_text(title) + "</h1>\n";
    append_summary(out, run, stages);
    out +=
        "<div class=\"controls\"><button id=\"zoom-in\" type=\"button\">zoom in</button>"
        "<button id=\"zoom-out\" type=\"button\">zoom out</button>"
        "<button id=\"zoom-all\" type=\"button\">whole run</button>"
        "<span id=\"view\"></span> <span class=\"hint\">wheel to zoom, drag to pan, click a "
        "frame for its record</span></div>\n</header>\n<div id=\"page\"><main id=\"timeline\">\n"
        "<div id=\"cursor\" hidden></div>\n";
    // The writer appends to the same `out` as the lines around it, so the order of these
    // statements is the order of the page.
    Page page(run, thumbnails, out);
    page.ruler();
    page.scenes();
    page.mark_rows();
    page.targets();
    out += "<div id=\"lanes\">\n";
    Node root = lane_tree(run);
    sort_tree(root);
    // Must come after sort_tree, which would otherwise put the targets back among the others by
    // first change.
    targets_first(root, run);
    // The root stands for no object and gets no row; its children start at depth 0.
    for (const auto& c : root.children)
        page.node(*c, 0);
    out += "</div>\n</main>\n<aside id=\"record\">";
    if (!video.empty()) {
        out += "<video id=\"video\" controls preload=\"metadata\" src=\"";
        // Percent-encoding comes first, since a '#' or '?' in a file name would otherwise end the
        // path of the URL.
        append_html_text(out, url_of_path(video));
        out += "\"></video>";
    }
    out += "<h2 id=\"record-title\">Frame record</h2>";
    // The video shows the frame itself; without one, its picture does.
    if (!thumbnails.empty() && video.empty()) out += "<img id=\"record-thumb\" alt=\"\" hidden>";
    out += "<pre id=\"record-text\">Click a frame to see its trace record.</pre></aside></div>\n";
    // The data stands before the script because an inline script runs as soon as the parser
    // reaches it, and elements further down would not exist yet.
    page.data();
    out += "<script>";
    out += kReportScript;
    out += "</script>\n</body></html>\n";
    return out;
}

}  // namespace app
