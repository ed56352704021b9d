#pragma once
// The report page of a run: one self-contained HTML file (inline CSS, SVG
// and a little plain JavaScript; nothing fetched). Lanes are SVG tracks in
// frame units whose viewBox the script moves to zoom and pan; every bar is
// one span and every mark one frame's events of one kind, so the page grows
// with the changes of a run, not with its frames.

#include <string>
#include <string_view>

#include "app/report/report_run.hpp"
#include "app/report/report_stages.hpp"
#include "app/report/report_thumbnails.hpp"

namespace app {

// `title` names the run (the script or trace file); it is escaped like all
// content text. A mark whose frame (or, for marks drawn as one, any of
// whose frames) has one of `thumbnails` names it in `data-thumb`; the
// pictures are <img class="thumb"> in a hidden block, shown on hover and
// in the record panel of their frame.
// `video`, when set, is the run's rendered video as a path relative to the
// page (one picture per frame from the run's first frame, at its frame
// rate); the page embeds it beside the timeline, its time following the
// cursor and the cursor following it.
// `stages`, of a run that measured them, are its time by stage.
std::string report_html(const Run& run, const std::string& title, const Thumbnails& thumbnails = {},
                        std::string_view video = {}, std::span<const StageTime> stages = {});

// The page's fixed style and script (report_assets.cpp).
extern const char* const kReportStyle;
extern const char* const kReportScript;

}  // namespace app
