/*
 * Plays a session script against a content folder without a window and turns the result into an
 * exit code. run_play() settles the output paths and opens the trace before it reads the script,
 * the value list and the content, so a bad path is refused early. The trace writer listens during
 * the play; PlayTrace::finish() then completes the file and builds the report page from it, and
 * verdict() comes last. A failure before finish() drops the trace unfinished. Command-line flags
 * collect in a shared PlayFlags and become a PlayOptions when the command runs, once or under
 * --watch.
 */
#include <fmt/format.h>

#include <stdlib.h>

#include <memory>
#include <stdexcept>

#include "app/cli/flags.hpp"
#include "app/cli/play_command.hpp"
#include "app/cli/run_steps.hpp"
#include "app/cli/watch.hpp"
#include "app/report/report_page.hpp"
#include "app/run/log_console.hpp"
#include "app/run/output_claims.hpp"
#include "app/run/progress_bar.hpp"
#include "app/run/run_inputs.hpp"
#include "app/run/scripted_run.hpp"
#include "app/session/session_player.hpp"
#include "app/session/session_script.hpp"
#include "app/session/trace_writer.hpp"
#include "scenefile/content.hpp"

namespace app {

namespace {

// Returns null after printing why, whether the location was refused or the writer's constructor
// threw. Callers only have to test the pointer.
std::unique_ptr<TraceWriter> open_trace(const std::filesystem::path& path,
                                        const PlayOptions& options, std::ostream& err) {
    const TraceTarget target = resolve_trace_target(path, options.script, options.content);
    if (!target.problem.empty()) {
        err << "error: --trace " << path.string() << ": " << target.problem << '\n';
        return nullptr;
    }
    try {
        return std::make_unique<TraceWriter>(target.path);
    } catch (const std::exception& e) {
        err << "error: --trace " << path.string() << ": " << e.what() << '\n';
        return nullptr;
    }
}

// Gives "0 errors", "1 error", "2 errors"; it only adds an s, so it suits nouns with a regular
// plural.
std::string plural(std::uint64_t n, std::string_view noun) {
    return std::to_string(n) + " " + std::string(noun) + (n == 1 ? "" : "s");
}

// The --trace-values file: one subject per line, checked like the script.
bool read_value_list(const std::filesystem::path& path, const host::TypeRegistry& registry,
                     std::vector<Subject>& values, std::ostream& err) {
    const std::string name = path.string();
    const scenefile::FileText text = scenefile::read_text_file(path);
    if (!text.text) {
        err << name << ": expected a readable list of values, found " << text.refusal << '\n';
        return false;
    }
    ValueList list = parse_value_list(*text.text);
    std::vector<ScriptError> errors = std::move(list.errors);
    // Subjects are validated only when the whole list parsed, so the printed errors come from one
    // stage or the other, not a mixture.
    if (errors.empty()) {
        Validation v(registry, nullptr, errors);
        int line = 0;
        for (const Subject& s : list.subjects) {
            // Numbers the subjects from 1 in list order. The reported numbers match the file's
            // lines only while the parser yields one subject per line.
            v.set_line(++line);
            validate(s, v);
        }
    }
    if (!errors.empty()) {
        print_script_errors(name, errors, err);
        return false;
    }
    // Assigned only once everything passed, so a refused list leaves the caller's vector as it
    // was.
    values = std::move(list.subjects);
    return true;
}

// The trace a --report run writes when no --trace was asked for: in a
// folder of its own under the system's temporary folder, removed after.
class ScratchTrace {
public:
    ScratchTrace() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "arprint-report-XXXXXX").string();
        // mkdtemp replaces the six X's in place and creates the folder, hence a mutable string
        // instead of a literal. The name it leaves in `pattern` is the one to keep.
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot create a temporary folder for the report's trace");
        folder_ = pattern;
    }
    ~ScratchTrace() {
        // The error_code overload reports a failed clean-up here instead of throwing from a
        // destructor, and the failure is ignored.
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    // A copy would name the same folder, and whichever object died first would delete the trace
    // under the other.
    ScratchTrace(const ScratchTrace&) = delete;
    ScratchTrace& operator=(const ScratchTrace&) = delete;
    std::filesystem::path trace() const { return folder_ / "trace.jsonl"; }

private:
    std::filesystem::path folder_;
};

// The report page may go where a trace may (not the script, not into the
// content), and not over the trace itself.
bool check_report_target(const PlayOptions& options, std::ostream& err) {
    const TraceTarget target =
        resolve_trace_target(*options.report, options.script, options.content, "report page");
    std::string problem = target.problem;
    // Compares the resolved paths, not the text that was typed. A problem with the --trace
    // location itself is not reported here; open_trace() prints that one later.
    if (problem.empty() && options.trace &&
        resolve_trace_target(*options.trace, options.script, options.content).path == target.path)
        problem = "expected a file other than the trace, found the --trace file";
    if (problem.empty()) return true;
    err << "error: --report " << options.report->string() << ": " << problem << '\n';
    return false;
}

// The trace and the page claimed against the run's inputs, the list of
// --trace-values among them, and against each other.
bool claim_outputs(const PlayOptions& options, std::ostream& err) {
    // Both claims go through this one rule, so the value list has to be added before the first of
    // them. An output that was not asked for is skipped, and a refused trace stops the report from
    // being claimed.
    output::OutputRule rule = scripted_run_rule(options.script, options.content);
    if (options.trace_values) rule.add_input(*options.trace_values, "the --trace-values list");
    return (!options.trace || claim_output(rule, *options.trace, "--trace", err)) &&
           (!options.report || claim_output(rule, *options.report, "--report", err));
}

// The trace a play writes: the --trace file, or with only --report one in
// a scratch folder for the page; none without either.
class PlayTrace {
public:
    // A bad trace location fails at once, before the script or content is
    // read; false after printing why.
    bool open(const PlayOptions& options, std::ostream& err) {
        // A --trace file takes precedence: when --report is given as well, the page is built from
        // that file and no scratch folder is made.
        if (options.trace) {
            trace_ = open_trace(*options.trace, options, err);
            return trace_ != nullptr;
        }
        if (options.report) {
            scratch_ = std::make_unique<ScratchTrace>();
            trace_ = std::make_unique<TraceWriter>(scratch_->trace());
        }
        // With neither flag trace_ stays null, and writer() returning null is how the rest of the
        // run knows that nothing is recorded.
        return true;
    }
    TraceWriter* writer() { return trace_.get(); }
    // Puts the trace in place and writes the report page from it; false
    // after printing why either failed.
    bool finish(const PlayOptions& options, const std::string& script_name, std::ostream& err) {
        std::string problem;
        // The trace must be finished before write_report() reads it back from disk. When this
        // fails no page is written.
        if (trace_ && !trace_->finish(problem)) {
            err << "error: " << problem << '\n';
            return false;
        }
        if (!options.report) return true;
        // Dereferencing options.trace is valid here because open() made a scratch folder whenever
        // a report was asked for without a trace. Pass finish() the same options that open()
        // received.
        const std::filesystem::path written = scratch_ ? scratch_->trace() : *options.trace;
        if (write_report(written, *options.report, script_name, problem)) return true;
        err << "error: --report: " << problem << '\n';
        return false;
    }

private:
    // Declared before trace_ because members are destroyed in reverse order: the writer goes
    // first, then the folder that its file lies in.
    std::unique_ptr<ScratchTrace> scratch_;
    std::unique_ptr<TraceWriter> trace_;  // dropped unfinished when the run fails
};

// The --trace-values list, read once the script is; false after printing
// why, with `code` the exit code for it.
bool read_trace_values(const PlayOptions& options, const TraceWriter* trace,
                       const host::TypeRegistry& registry, std::vector<Subject>& values, int& code,
                       std::ostream& err) {
    if (!options.trace_values) return true;
    // `code` is set ahead of each check that can fail and matters only when false is returned. A
    // missing trace is a usage error, an unreadable or invalid list a failed run.
    code = kExitUsage;
    // Tests for a writer, not for the --trace flag, so the scratch trace of a --report run is
    // accepted too.
    if (trace == nullptr) {
        err << "error: --trace-values needs --trace\n";
        return false;
    }
    code = kExitFailed;
    return read_value_list(*options.trace_values, registry, values, err);
}

// What a headless play runs: the script on its content, the trace, the values.
struct HeadlessPlay {
    // The script and the content are borrowed, so both must outlive the play; run_play() keeps
    // them as locals for that long. The values are owned and moved on into the run.
    const ScriptParse& parsed;
    const scenefile::Content& content;
    int fps = 60;
    TraceWriter* trace = nullptr;
    std::vector<Subject> values;
};

// Plays the script with the log (unless --quiet) and the narration (with
// --narrate) on stderr; none after printing that the first scene did not load.
std::optional<SessionPlayer::Result> play_headless(const PlayOptions& options, HeadlessPlay play,
                                                   const host::TypeRegistry& registry,
                                                   std::ostream& err) {
    // Declared before the run so that it is destroyed after it: the run's runtime logs into this
    // console.
    RunConsole console(err, 0, false);
    // The seed comes from --seed, else from the script, else it is 1. With `--seed 7` and a script
    // seed of 3 the run uses 7; without the flag it uses 3.
    const auto run = std::make_unique<ScriptedRun>(
        ScriptedRunSetup{.content = play.content,
                         .folder = options.content,
                         .registry = registry,
                         .fps = play.fps,
                         .seed = options.seed.value_or(play.parsed.script.seed.value_or(1))});
    console.stream_log(run->runtime(), options.quiet);
    std::vector<PlayerEvents*> listeners;
    // The list holds plain pointers, and only non-null ones are added. The trace comes before the
    // narration.
    if (play.trace != nullptr) listeners.push_back(play.trace);
    if (options.narrate) listeners.push_back(&console.log);
    auto played = run->play({.script = play.parsed.script,
                             .script_name = options.script.string(),
                             .failures = console.log.lines(),
                             .values = std::move(play.values),
                             .listeners = std::move(listeners)});
    // Flushed before returning, so that pending log text reaches stderr ahead of the verdict line.
    console.log.flush();
    return played;
}

// The run's last line: ok, or what failed (with --strict, errors no
// `expect errors` line accounted for fail it too).
int verdict(const SessionPlayer::Result& result, bool strict, const std::string& script_name,
            std::ostream& out, std::ostream& err) {
    // Stays at 0 when fewer errors came than were expected, where a bare subtraction would wrap to
    // a huge unsigned number. With 5 errors and 3 expected it is 2; with 2 and 3 it is 0.
    const std::uint64_t unexpected =
        result.errors > result.errors_expected ? result.errors - result.errors_expected : 0;
    const bool strict_failed = strict && unexpected > 0;
    if (strict_failed) {
        err << script_name << ": --strict: " << plural(unexpected, "error")
            << " logged that no \"expect errors\" line accounted for; the first: "
            << result.first_unexpected_error;
    }
    // Both outcomes end with the same counts, for example ", 120 frames, 1 error logged".
    const std::string tail = ", " + std::to_string(result.frames) + " frames, " +
                             plural(result.errors, "error") + " logged\n";
    // Any one of the three causes fails the run. Without --strict, unexpected errors appear only
    // in the count and the run can still end in ok. Failures go to `err`, success to `out`.
    if (result.failures > 0 || result.refused_inputs > 0 || strict_failed) {
        err << "failed: " << result.failures << " of " << result.expectations << " expectations";
        if (result.refused_inputs > 0)
            err << ", " << plural(result.refused_inputs, "input") << " that could not happen";
        err << tail;
        return kExitFailed;
    }
    out << "ok: " << result.expectations << " expectations" << tail;
    return kExitOk;
}

}  // namespace

int run_play(const PlayOptions& options, const host::TypeRegistry& registry, std::ostream& out,
             std::ostream& err) {
    // Runs before claim_outputs() and before a writer exists, so a report path that is refused
    // leaves no trace file opened.
    if (options.report && !check_report_target(options, err)) return kExitFailed;
    if (!claim_outputs(options, err)) return kExitFailed;
    PlayTrace trace;
    if (!trace.open(options, err)) return kExitFailed;
    const std::string script_name = options.script.string();
    ScriptParse parsed;
    if (!read_session_script(options.script, parsed, err)) return kExitFailed;
    std::vector<Subject> values;
    int code = kExitOk;
    // Read after the trace is opened, because the check needs to know whether there is a writer,
    // and before the content, so that a bad list fails without loading scenes.
    if (!read_trace_values(options, trace.writer(), registry, values, code, err)) return code;

    // Nothing runs unless every scene of the build is free of problems.
    const int fps = options.fps.value_or(parsed.script.fps.value_or(60));
    // The rate is --fps, else the script's fps, else 60. The reader is also told whether the flag
    // set it.
    const auto content = read_checked_content({.content = options.content,
                                               .script_name = script_name,
                                               .fps = fps,
                                               .fps_from_flag = options.fps.has_value(),
                                               .quiet = options.quiet},
                                              parsed.script, registry, err);
    if (!content) return kExitFailed;
    const auto played = play_headless(options,
                                      {.parsed = parsed,
                                       .content = *content,
                                       .fps = fps,
                                       .trace = trace.writer(),
                                       .values = std::move(values)},
                                      registry, err);
    // The order matters: a run that did not load skips finish(), and a run that did has its trace
    // and page written before verdict() judges it. Failed expectations therefore still leave both
    // outputs behind.
    if (!played || !trace.finish(options, script_name, err)) return kExitFailed;
    return verdict(*played, options.strict, script_name, out, err);
}

namespace {

// The flags of `play` that name files, kept as given until the run.
struct PlayFlags {
    PlayOptions options;
    std::string content, script, trace, trace_values, report;
    // Each pointer goes with its string into given(), which fills the optional path in
    // PlayOptions.
    CLI::Option *trace_option = nullptr, *trace_values_option = nullptr, *report_option = nullptr;
    bool watch = false;
};

// The callbacks keep a reference to `options`, so it must live until parsing is done. The fields
// stay unset when a flag is absent, which lets the script's own fps and seed apply.
void add_play_numbers(CLI::App& play, PlayOptions& options) {
    play.add_option_function<std::string>(
            "--fps",
            [&options](const std::string& s) { options.fps = flag_value("--fps", s, parse_fps); },
            "Frames per second, 1 to 1000 (overrides the script's fps)")
        ->type_name("N");
    play.add_option_function<std::string>(
            "--seed",
            [&options](const std::string& s) {
                options.seed = flag_value("--seed", s, parse_seed);
            },
            "Random seed (overrides the script's seed)")
        ->type_name("N");
}

}  // namespace

Command add_play_command(CLI::App& cli, const host::TypeRegistry& registry) {
    // Shared because the parser fills these fields after this function has returned. The callback
    // below holds the copy that keeps them alive.
    auto f = std::make_shared<PlayFlags>();
    CLI::App* play = cli.add_subcommand("play", "Run content headless under a session script");
    add_content_and_script(*play, f->content, f->script, "Session script");
    f->trace_option =
        play->add_option("--trace", f->trace, "Write one JSON line per frame to this file")
            ->check(refuse_empty_path, "")
            ->type_name("PATH");
    add_play_numbers(*play, f->options);
    play->add_flag("--quiet", f->options.quiet, "Do not stream the log to stderr");
    play->add_flag("--narrate", f->options.narrate,
                   "Also print each scripted event, scene switch and opened link to stderr");
    play->add_flag("--strict", f->options.strict,
                   "Fail when an error is logged that no \"expect errors\" line accounts for");
    f->trace_values_option =
        play->add_option("--trace-values", f->trace_values,
                         "A file of values (one per line, as after \"expect\") to record in "
                         "each trace line; needs --trace")
            ->type_name("FILE");
    f->report_option =
        play->add_option("--report", f->report, "Write the run's report page (one HTML file) here")
            ->check(refuse_empty_path, "")
            ->type_name("PATH");
    play->add_flag("--watch", f->watch, watch_flag_help);
    return {
        play, [&registry, f](std::ostream& out, std::ostream& err) {
            // Works on a copy, so the paths and the forced quiet of this call do not alter the
            // parsed flags.
            PlayOptions options = f->options;
            options.content = f->content;
            options.script = f->script;
            options.trace = given(f->trace_option, f->trace);
            options.trace_values = given(f->trace_values_option, f->trace_values);
            options.report = given(f->report_option, f->report);
            options.quiet = options.quiet || f->watch;  // only the results are compared
            // An output that was not asked for is passed as an empty path. The lambda borrows the
            // local options, so the call has to finish with it before returning.
            return run_scripted_or_watch(
                f->watch,
                {.content = options.content,
                 .script = options.script,
                 .outputs = {options.trace.value_or(""), options.report.value_or("")}},
                [&](std::ostream& o, std::ostream& e) { return run_play(options, registry, o, e); },
                out, err);
        }};
}

}  // namespace app
