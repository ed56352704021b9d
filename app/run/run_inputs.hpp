#pragma once
// Reading and checking what a scripted run needs, alike for play, render
// and demo: every problem is printed with its file and line, and a run with
// a problem never starts.

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/session/session_script.hpp"
#include "host/registry.hpp"
#include "scenefile/content.hpp"

namespace app {

void print_script_errors(const std::string& name, const std::vector<ScriptError>& errors,
                         std::ostream& err);

// The script at `path`, read and parsed; false after printing why.
bool read_session_script(const std::filesystem::path& path, ScriptParse& parsed, std::ostream& err);

struct RunCheck {
    std::filesystem::path content;
    std::string script_name;
    int fps = 60;
    bool fps_from_flag = false;
    bool quiet = false;  // warnings are shown unless the run is quiet
};

// Checks content read into `diags` (null when it could not be read) and
// prints its problems, warnings unless `quiet`; false when it may not run.
bool check_run_content(const scenefile::Content* content, const std::filesystem::path& folder,
                       scenefile::Diagnostics& diags, const host::TypeRegistry& registry,
                       bool quiet, std::ostream& err);

// The content folder read and checked, with the script validated against its
// build (a target must be one the build names) and its length against the
// frame cap. Null after printing why the run may not start.
std::unique_ptr<scenefile::Content> read_checked_content(const RunCheck& check,
                                                         const SessionScript& script,
                                                         const host::TypeRegistry& registry,
                                                         std::ostream& err);

}  // namespace app
