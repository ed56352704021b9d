/*
 * Plays one scripted session from the command line and turns its outcome into messages and an exit
 * code. Output locations, the script, the optional value list, the run length and the content are
 * checked in turn, and a check that fails reports to err and stops the run before the player is
 * made. The trace writer is opened first, lent to the player as a raw pointer, and finished before
 * the report page is built from the file it wrote. A report without a requested trace gets a
 * scratch one, whose folder lasts until the run returns.
 */
#include <fmt/format.h>

#include <stdlib.h>

#include <memory>
#include <stdexcept>

#include "app/commands.hpp"
#include "app/report.hpp"
#include "app/session_player.hpp"
#include "app/session_script.hpp"
#include "app/trace_writer.hpp"
#include "scenefile/content.hpp"

namespace app {

namespace {

// Shared by parse errors, validation errors and value list errors. Each comes out as name:line:
// message, so e.line must count lines of the file that name stands for.
void print_script_errors(const std::string& name, const std::vector<ScriptError>& errors,
                         std::ostream& err) {
    for (const ScriptError& e : errors)
        err << name << ":" << e.line << ": " << e.message << '\n';
}

// Returns null once the reason has been printed, so the caller only has to pick the exit code.
// Both a refused location and an exception from the writer's constructor end this way.
std::unique_ptr<TraceWriter> open_trace(const std::filesystem::path& path,
                                        const PlayOptions& options, std::ostream& err) {
    // The writer gets the resolved target.path, while the messages show the path as it was given
    // on the command line.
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

// Checked before anything runs: a run past the cap would take hours.
bool refuse_long_run(const SessionScript& script, int fps, bool fps_from_flag,
                     const std::string& script_name, std::ostream& err) {
    // A run of exactly kMaxRunFrames is still allowed; one frame more is refused. The function
    // returns true for a refusal, after printing it.
    const std::uint64_t frames = frames_to_run(script, fps);
    if (frames <= kMaxRunFrames) return false;
    // The total is compared with what the timed commands alone would need. If it is larger, a
    // frame-numbered command must be setting the length, so the message names a frame and leaves
    // fps out, since changing fps would not shorten that part.
    if (frames > frames_to_run(script.last_time(), fps)) {
        // The last "at frame N" line sets the length.
        int line = 0;
        // There is no early exit: each frame-numbered command overwrites line, so the last one in
        // script order is the one reported.
        for (const ScriptCommand& c : script.commands)
            if (c.due.by_frame) line = c.line;
        err << script_name << ":" << line << ": expected a run of at most " << kMaxRunFrames
            << " frames, found " << frames << " frames up to frame " << script.last_frame() << '\n';
        return true;
    }
    // Here the length comes from a time, so fps matters and the message says when it came from the
    // flag rather than the script. For a floating-point time, fmt's "{}" gives the shortest exact
    // form, where the stream's default of six significant digits would round a long one.
    err << script_name << ":" << script.last_line() << ": expected a run of at most "
        << kMaxRunFrames << " frames, found " << frames << " frames up to "
        << fmt::format("{}", script.last_time()) << " s at " << fps << " fps"
        << (fps_from_flag ? " (from --fps)" : "") << '\n';
    return true;
}

// Adds a plain "s" for every count but one: 0 gives "0 errors", 1 gives "1 error", 2 gives "2
// errors". Only nouns with a regular plural fit.
std::string plural(std::uint64_t n, std::string_view noun) {
    return std::to_string(n) + " " + std::string(noun) + (n == 1 ? "" : "s");
}

// The --trace-values file: one subject per line, checked like the script.
bool read_value_list(const std::filesystem::path& path, const host::TypeRegistry& registry,
                     std::vector<Subject>& values, std::ostream& err) {
    const std::string name = path.string();
    const scenefile::FileText text = scenefile::read_text_file(path);
    // An unset text means the file could not be used, and refusal then says why. It must be tested
    // before the dereference below.
    if (!text.text) {
        err << name << ": expected a readable list of values, found " << text.refusal << '\n';
        return false;
    }
    ValueList list = parse_value_list(*text.text);
    // One list collects both kinds of error: the parser's are moved in here and the validation
    // below is given the same list, so a single test afterwards covers both.
    std::vector<ScriptError> errors = std::move(list.errors);
    // Subjects are validated only after a clean parse. The line numbers below are counted from the
    // subjects, and that count matches the file only if each line produced one.
    if (errors.empty()) {
        Validation v(registry, nullptr, errors);
        int line = 0;
        for (const Subject& s : list.subjects) {
            v.set_line(++line);
            validate(s, v);
        }
    }
    if (!errors.empty()) {
        print_script_errors(name, errors, err);
        return false;
    }
    // The caller's vector is touched only on success; after a false return it still holds what it
    // held before.
    values = std::move(list.subjects);
    return true;
}

// The trace a --report run writes when no --trace was asked for: in a
// folder of its own under the system's temporary folder, removed after.
class ScratchTrace {
public:
    // Creates the folder at once and throws if that fails. run_play does not catch this, so the
    // exception passes to its caller.
    ScratchTrace() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "arprint-report-XXXXXX").string();
        // mkdtemp replaces the six X's in the buffer with a unique suffix and creates the folder,
        // which is why pattern is a modifiable string. The X's must stay at the very end of it.
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot create a temporary folder for the report's trace");
        folder_ = pattern;
    }
    // Uses the overload that takes an error_code, since a filesystem exception leaving a
    // destructor would end the program. A failed removal is ignored.
    ~ScratchTrace() {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    // Two copies would name the same folder, and the first one destroyed would delete the trace
    // under the other. Declaring these also leaves the class without moves, so run_play holds it
    // through a unique_ptr.
    ScratchTrace(const ScratchTrace&) = delete;
    ScratchTrace& operator=(const ScratchTrace&) = delete;
    // Only builds the path. The file exists once a TraceWriter has written it.
    std::filesystem::path trace() const { return folder_ / "trace.jsonl"; }

private:
    std::filesystem::path folder_;
};

// The report page may go where a trace may (not the script, not into the
// content), and not over the trace itself.
bool check_report_target(const PlayOptions& options, std::ostream& err) {
    const TraceTarget target =
        resolve_trace_target(*options.report, options.script, options.content, "report page");
    // A copy, because the trace comparison below may fill it in. An empty string means the target
    // is acceptable.
    std::string problem = target.problem;
    // Both sides are compared after resolving, not as typed. This is tried only when the report
    // path has no problem of its own, so the first problem found is the one shown. A problem with
    // the trace path itself is left for open_trace to report.
    if (problem.empty() && options.trace &&
        resolve_trace_target(*options.trace, options.script, options.content).path == target.path)
        problem = "expected a file other than the trace, found the --trace file";
    if (problem.empty()) return true;
    err << "error: --report " << options.report->string() << ": " << problem << '\n';
    return false;
}

}  // namespace

// Returns kExitOk, kExitFailed or, for a value list with no trace to put it in, kExitUsage. Only
// the final "ok" line goes to out; problems, content warnings, narration and the failure summary
// go to err.
int run_play(const PlayOptions& options, const host::TypeRegistry& registry, std::ostream& out,
             std::ostream& err) {
    // A bad trace location fails at once, before the script or content is read.
    std::unique_ptr<TraceWriter> trace;
    // Runs before the trace is opened, so a refused report page stops the run before any writer is
    // made.
    if (options.report && !check_report_target(options, err)) return kExitFailed;
    std::unique_ptr<ScratchTrace> scratch;
    if (options.trace) {
        trace = open_trace(*options.trace, options, err);
        if (!trace) return kExitFailed;
    } else if (options.report) {
        // Reached only without --trace; when both options are given, the report is built from the
        // requested trace. The object must live until write_report has read the file, so it is
        // held for the whole function.
        scratch = std::make_unique<ScratchTrace>();
        trace = std::make_unique<TraceWriter>(scratch->trace());
    }
    const std::string script_name = options.script.string();
    const scenefile::FileText text = scenefile::read_text_file(options.script);
    if (!text.text) {
        err << script_name << ": expected a readable session script, found " << text.refusal
            << '\n';
        return kExitFailed;
    }
    const ScriptParse parsed = parse_session_script(*text.text);
    if (!parsed.errors.empty()) {
        print_script_errors(script_name, parsed.errors, err);
        return kExitFailed;
    }
    std::vector<Subject> values;
    if (options.trace_values) {
        // A report alone also sets trace, through the scratch folder, so this usage error appears
        // only when neither option was given.
        if (!trace) {
            err << "error: --trace-values needs --trace\n";
            return kExitUsage;
        }
        if (!read_value_list(*options.trace_values, registry, values, err)) return kExitFailed;
    }

    // Nothing runs unless every scene of the build is free of problems.
    scenefile::Diagnostics diags;
    // May yield null, with the reasons in diags. They are not printed yet: the script is validated
    // first, and if it has errors the run ends with only those shown.
    const auto content = scenefile::read_content(options.content, diags);
    // Targets are checked against the build when it could be read.
    const std::vector<std::string> targets =
        content ? content->target_names() : std::vector<std::string>{};
    // Unreadable content passes a null pointer rather than the empty list, which keeps "targets
    // unknown" apart from "the build has no targets".
    if (const auto errors = validate_script(parsed.script, registry, content ? &targets : nullptr);
        !errors.empty()) {
        print_script_errors(script_name, errors, err);
        return kExitFailed;
    }

    // The flag wins over the script, and the script over the default. With 30 in the script, --fps
    // 120 gives 120, no flag gives 30, and with neither the rate is 60.
    const int fps = options.fps.value_or(parsed.script.fps.value_or(60));
    if (refuse_long_run(parsed.script, fps, options.fps.has_value(), script_name, err))
        return kExitFailed;

    // Adds to the same diags that reading filled, so one report covers both stages. With null
    // content only the reading problems are there to show.
    if (content) scenefile::check_content(*content, registry, diags);
    // Warnings do not stop a run; they are shown unless the run is quiet.
    if (diags.errors() > 0 || (!diags.empty() && !options.quiet))
        err << scenefile::format_content_report(content.get(), options.content, diags);
    // Past this point content is dereferenced without a test. That relies on read_content
    // recording at least one error whenever it returns null.
    if (diags.errors() > 0) return kExitFailed;

    // Same precedence as fps. The fixed default of 1 means that runs without a chosen seed all
    // start from the same one.
    const std::uint64_t seed = options.seed.value_or(parsed.script.seed.value_or(1));

    // Declared outside the block so the counts outlive the player and runtime, which are both
    // destroyed before the trace is finished and the report written.
    SessionPlayer::Result result;
    {
        // The step is the length of a frame in seconds, about 0.0167 at 60 fps. The 1.0 matters:
        // an integer division would give 0 for any rate above 1.
        host::Runtime runtime(host::RuntimeOptions{1.0 / fps, seed, !options.quiet, &registry});
        scenefile::install_content(*content, registry, runtime);
        // The trace and narration pointers may be null, meaning that output was not asked for. The
        // content must already be installed in the runtime, and values is moved from here, so it
        // must not be read afterwards.
        SessionPlayer player(runtime, registry, parsed.script, script_name, err, trace.get(),
                             options.narrate ? &err : nullptr, std::move(values));
        result = player.run();
    }
    if (!result.started) {
        err << "error: the first scene of " << options.content.string() << " did not load\n";
        return kExitFailed;  // the trace is dropped with its writer
    }
    if (trace) {
        std::string problem;
        // Has to succeed before write_report below, which reads the trace back from disk. On
        // failure it returns false with the reason in problem.
        if (!trace->finish(problem)) {
            err << "error: " << problem << '\n';
            return kExitFailed;
        }
    }
    if (options.report) {
        std::string problem;
        // If scratch is null while a report was asked for, --trace must have been given, so
        // dereferencing options.trace holds.
        const std::filesystem::path written = scratch ? scratch->trace() : *options.trace;
        if (!write_report(written, *options.report, script_name, problem)) {
            err << "error: --report: " << problem << '\n';
            return kExitFailed;
        }
    }
    // Clamped at zero because the count is unsigned. With 5 errors and 3 expected the result is 2;
    // with 3 errors and 5 expected it is 0, where a plain subtraction would wrap to a huge number.
    const std::uint64_t unexpected =
        result.errors > result.errors_expected ? result.errors - result.errors_expected : 0;
    // Without --strict, unexpected errors still show in the logged total but do not fail the run.
    const bool strict_failed = options.strict && unexpected > 0;
    if (strict_failed) {
        err << script_name << ": --strict: " << plural(unexpected, "error")
            << " logged that no \"expect errors\" line accounted for; the first: "
            << result.first_unexpected_error;
    }
    // Shared ending of both summaries, for example ", 120 frames, 1 error logged".
    const std::string tail = ", " + std::to_string(result.frames) + " frames, " +
                             plural(result.errors, "error") + " logged\n";
    // Any one of the three reasons fails the run. The trace and report have been written by now,
    // so a failed run still leaves them to look at.
    if (result.failures > 0 || result.refused_inputs > 0 || strict_failed) {
        err << "failed: " << result.failures << " of " << result.expectations << " expectations";
        // Shown only when there is something to count, as in "failed: 1 of 4 expectations, 2
        // inputs that could not happen, 120 frames, 0 errors logged".
        if (result.refused_inputs > 0)
            err << ", " << plural(result.refused_inputs, "input") << " that could not happen";
        err << tail;
        return kExitFailed;
    }
    // A script with no expectations also ends here, as "ok: 0 expectations", provided no input was
    // refused and --strict found nothing.
    out << "ok: " << result.expectations << " expectations" << tail;
    return kExitOk;
}

}  // namespace app
