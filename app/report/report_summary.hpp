#pragma once
// The top of the report page, read at a glance: the run in one line, then
// each target's found spans, each scene's span, the errors and the failed
// expectations (each a link to its frame), the time by stage of a run that
// measured it, and why the trace was cut or its
// records capped.

#include <string>

#include "app/report/report_run.hpp"
#include "app/report/report_stages.hpp"

namespace app {

// `stages`: where the run's time went, when it was measured.
void append_summary(std::string& out, const Run& run, std::span<const StageTime> stages = {});

}  // namespace app
