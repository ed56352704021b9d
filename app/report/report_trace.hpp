#pragma once
// Reads a trace written by `play --trace` for the report. Every line is
// checked before it is used: a missing, truncated or malformed trace is
// refused naming the file and the line ("t.jsonl:12: expected …, found …").

#include <filesystem>
#include <optional>
#include <string>

#include "app/report/report_run.hpp"

namespace app {

struct TraceRead {
    std::optional<Run> run;
    std::string problem;  // set when `run` is not
};

TraceRead read_trace_for_report(const std::filesystem::path& trace);

}  // namespace app
