#pragma once
// The top of the report page, read at a glance: the run in one line, then
// each target's found spans, each scene's span, the errors and the failed
// expectations (each a link to its frame), and why the trace was cut or its
// records capped.

#include <string>

#include "app/report/report_run.hpp"

namespace app {

void append_summary(std::string& out, const Run& run);

}  // namespace app
