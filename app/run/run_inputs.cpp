/*
 * Gates a scripted run: the script is read and parsed first, then read_checked_content() loads the
 * content folder and checks script, run length and content in that order. The first of these
 * stages to fail prints its problems and ends the check, so later stages' problems are not shown
 * until it passes. check_run_content() is the last stage and also works alone, for a run that has
 * no script.
 */
#include "app/run/run_inputs.hpp"

#include <fmt/format.h>

#include "app/session/session_player.hpp"
#include "scenefile/json_text.hpp"

namespace app {

namespace {

// A run past the cap would take hours, so it is refused before it starts.
bool refuse_long_run(const SessionScript& script, const RunCheck& check, std::ostream& err) {
    const std::uint64_t frames = frames_to_run(script, check.fps);
    if (frames <= kMaxRunFrames) return false;
    // More frames than the last timed moment needs means a command due by frame number sets the
    // length, so the message names that command's line and frame. Otherwise it gives seconds and
    // fps, since a lower fps would shorten such a run.
    if (frames > frames_to_run(script.last_time(), check.fps)) {
        // The last "at frame N" line sets the length.
        int line = 0;
        // Each match overwrites the one before, leaving the line of the last command in the list
        // that is due by frame.
        for (const ScriptCommand& c : script.commands)
            if (c.due.by_frame) line = c.line;
        err << check.script_name << ":" << line << ": expected a run of at most " << kMaxRunFrames
            << " frames, found " << frames << " frames up to frame " << script.last_frame() << '\n';
        return true;
    }
    err << check.script_name << ":" << script.last_line() << ": expected a run of at most "
        << kMaxRunFrames << " frames, found " << frames << " frames up to "
        << fmt::format("{}", script.last_time()) << " s at " << check.fps << " fps"
        << (check.fps_from_flag ? " (from --fps)" : "") << '\n';
    return true;
}

}  // namespace

void print_script_errors(const std::string& name, const std::vector<ScriptError>& errors,
                         std::ostream& err) {
    for (const ScriptError& e : errors)
        err << name << ":" << e.line << ": " << e.message << '\n';
}

bool read_session_script(const std::filesystem::path& path, ScriptParse& parsed,
                         std::ostream& err) {
    // An unreadable file returns before parsed is touched. After a parse error parsed does hold
    // the result, but the false return tells the caller not to run it.
    const scenefile::FileText text = scenefile::read_text_file(path);
    if (!text.text) {
        err << path.string() << ": expected a readable session script, found " << text.refusal
            << '\n';
        return false;
    }
    parsed = parse_session_script(*text.text);
    print_script_errors(path.string(), parsed.errors, err);
    return parsed.errors.empty();
}

std::unique_ptr<scenefile::Content> read_checked_content(const RunCheck& check,
                                                         const SessionScript& script,
                                                         const host::TypeRegistry& registry,
                                                         std::ostream& err) {
    scenefile::Diagnostics diags;
    auto content = scenefile::read_content(check.content, diags);
    // Targets are checked against the build when it could be read.
    const std::vector<std::string> targets =
        content ? content->target_names() : std::vector<std::string>{};
    // Without content the target list goes in as null rather than empty, which would read as a
    // build that has no targets. The script's other errors can still be reported then.
    if (const auto errors = validate_script(script, registry, content ? &targets : nullptr);
        !errors.empty()) {
        print_script_errors(check.script_name, errors, err);
        return nullptr;
    }
    // Needs a validated script, and comes before the content check so that an overlong run is
    // refused without checking the content.
    if (refuse_long_run(script, check, err)) return nullptr;
    if (!check_run_content(content.get(), check.content, diags, registry, check.quiet, err))
        return nullptr;
    return content;
}

bool check_run_content(const scenefile::Content* content, const std::filesystem::path& folder,
                       scenefile::Diagnostics& diags, const host::TypeRegistry& registry,
                       bool quiet, std::ostream& err) {
    // Content that could not be read has nothing to check; diags then already carries what the
    // reading found.
    if (content) scenefile::check_content(*content, registry, diags);
    // Warnings do not stop a run.
    if (diags.errors() > 0 || (!diags.empty() && !quiet))
        err << scenefile::format_content_report(content, folder, diags);
    return diags.errors() == 0 && content != nullptr;
}

}  // namespace app
