/*
 * Registers flags, reads them back after the parse, and hands a run to run_or_watch, which calls
 * it once or again after changes.
 */
#include "app/cli/run_steps.hpp"

#include <unistd.h>

#include "app/cli/watch.hpp"

namespace app {

CLI::Option* add_content_and_script(CLI::App& command, std::string& content, std::string& script,
                                    const std::string& script_help) {
    // CLI11 fills both strings while it parses, so they must outlive the parse.
    command.add_option("content", content, "Content folder (with build.json)")->required();
    return command.add_option("--script", script, script_help)->required();
}

std::optional<std::filesystem::path> given(const CLI::Option* option, const std::string& value) {
    // Asks how often the flag was given, not what it holds, so a flag given with an empty value
    // still counts as given.
    if (option->count() == 0) return std::nullopt;
    return value;
}

int run_scripted_or_watch(bool watch, const ScriptedWatch& what,
                          const std::function<int(std::ostream& out, std::ostream& err)>& run,
                          std::ostream& out, std::ostream& err) {
    // A run without a script (render --preview) watches the content alone.
    const WatchSetup watching{
        .folders = {what.content, what.script.empty() ? what.content : what.script.parent_path()},
        .ignored = what.outputs};
    return run_or_watch(watch, watching, run, out, err);
}

RunConsole::RunConsole(std::ostream& err, std::uint64_t total, bool bar_wanted)
    : bar(err, total, bar_wanted && ::isatty(STDERR_FILENO) == 1) {}

void RunConsole::stream_log(host::Runtime& runtime, bool quiet) {
    if (!quiet) runtime.log().add_sink(log.sink());
}

}  // namespace app
