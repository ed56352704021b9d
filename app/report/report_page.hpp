#pragma once
// Writes the report page of a trace. The page is written to a new file of
// its own beside the target, `PAGE.partial-<pid>`, and renamed into place
// only when complete, so a refused trace or a failed write never leaves a
// partial page (nor touches an existing one).

#include <filesystem>
#include <string>

#include "app/report/report_stages.hpp"
#include "app/report/report_thumbnails.hpp"

namespace app {

// False, with `problem` naming the file (and line) and why, when the trace
// cannot be read or the page cannot be written. `thumbnails`, of a rendered
// run, are shown at the marks of their frames; `video`, the run's rendered
// video, is embedded by its path relative to the page. `stages`, of a run
// that measured them, are its time by stage (report_stages.hpp).
bool write_report(const std::filesystem::path& trace, const std::filesystem::path& page,
                  const std::string& title, std::string& problem, const Thumbnails& thumbnails = {},
                  const std::filesystem::path& video = {}, std::span<const StageTime> stages = {});

}  // namespace app
