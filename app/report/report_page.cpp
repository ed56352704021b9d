/*
 * Turns a trace into a report page: it refuses to overwrite the trace, reads it, works out the
 * video's link, then renders and writes the page. Each failure returns before the page is touched.
 */
#include "app/report/report_page.hpp"
#include "app/report/report_file.hpp"
#include "app/report/report_html.hpp"
#include "app/report/report_trace.hpp"

namespace app {

namespace fs = std::filesystem;

bool write_report(const fs::path& trace, const fs::path& page, const std::string& title,
                  std::string& problem, const Thumbnails& thumbnails, const fs::path& video,
                  std::span<const StageTime> stages) {
    std::error_code ec;
    // With `ec` set, as when the page does not exist yet, this gives false and writing goes on.
    if (fs::equivalent(trace, page, ec)) {
        problem = page.string() + ": expected a page other than the trace, found the trace itself";
        return false;
    }
    TraceRead read = read_trace_for_report(trace);
    if (!read.run) {
        problem = std::move(read.problem);
        return false;
    }
    // The page links the video from its own folder.
    std::string src;
    if (!video.empty()) {
        // A page /out/r/a.html with video /out/v/b.mp4 gives "../v/b.mp4".
        const fs::path folder = fs::absolute(page, ec).lexically_normal().parent_path();
        src =
            fs::absolute(video, ec).lexically_normal().lexically_relative(folder).generic_string();
        // No relative path exists, for instance between two drives.
        if (src.empty()) src = fs::absolute(video, ec).generic_string();
    }
    return write_file_atomically(page, report_html(*read.run, title, thumbnails, src, stages),
                                 problem);
}

}  // namespace app
