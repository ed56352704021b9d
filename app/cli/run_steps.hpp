#pragma once
// The steps play, render and demo share around their scripted run, each
// written once so that the commands read as their story and say a problem
// the same way: their common flags and watch, the output folder, the video
// encoder (video_steps.hpp), the run's console.

#include <CLI/CLI.hpp>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/run/log_console.hpp"
#include "app/run/progress_bar.hpp"
#include "host/runtime.hpp"

namespace app {

// The content folder and --script, which every scripted command takes;
// returns the --script option.
CLI::Option* add_content_and_script(CLI::App& command, std::string& content, std::string& script,
                                    const std::string& script_help);
// An optional flag's value; none when it was not given.
std::optional<std::filesystem::path> given(const CLI::Option* option, const std::string& value);

// What a scripted command's --watch watches: the content folder and the
// script's, but not the run's own outputs.
struct ScriptedWatch {
    std::filesystem::path content, script;
    std::vector<std::filesystem::path> outputs;
};
// The command's run: once, or again on each save with `watch`.
int run_scripted_or_watch(bool watch, const ScriptedWatch& what,
                          const std::function<int(std::ostream& out, std::ostream& err)>& run,
                          std::ostream& out, std::ostream& err);

// A run's stderr: its log lines and narration above the progress line,
// which shows only when wanted and only on a terminal.
struct RunConsole {
    RunConsole(std::ostream& err, std::uint64_t total, bool bar_wanted);
    // Streams the run's log (none when quiet); the console outlives the
    // run, whose teardown may log.
    void stream_log(host::Runtime& runtime, bool quiet);

    ProgressBar bar;
    LogConsole log{bar};
};

}  // namespace app
