/*
 * Renders a session, from a script or a preview, to PNG files and on request to an MP4 and a
 * report page. The subcommand's action turns the parsed flags into RenderOptions, refuses
 * combinations that cannot run, and passes run_render on to be run once or under a watch.
 * run_render claims the output paths first, then reads script and content, and only then makes the
 * folder and opens the trace inside it. Outputs and listeners are attached before the run plays.
 * Afterwards the PNG files and the video are finished before the report, because the page may
 * embed the finished MP4.
 */
#include "app/cli/render_command.hpp"

#include <fmt/format.h>
#include <memory>

#include "app/cli/flags.hpp"
#include "app/cli/handed_on.hpp"
#include "app/cli/run_steps.hpp"
#include "app/cli/video_steps.hpp"
#include "app/cli/watch.hpp"
#include "app/report/report_page.hpp"
#include "app/run/frame_outputs.hpp"
#include "app/run/gl_drawing.hpp"
#include "app/run/log_console.hpp"
#include "app/run/output_claims.hpp"
#include "app/run/progress_bar.hpp"
#include "app/run/run_inputs.hpp"
#include "app/session/session_script.hpp"
#include "app/session/trace_writer.hpp"
#include "output/output_rule.hpp"
#include "render/video_encoder.hpp"
#include "scenefile/content.hpp"

namespace app {

namespace {

// The trace and pictures of a --report run, and its page once it is over.
class RenderReport {
public:
    // The page's place, or nothing after printing why the page may not be
    // written there. Asked before the output folder is made, so a refused
    // run leaves nothing behind.
    static std::optional<std::filesystem::path> place(const RenderOptions& o, std::ostream& err) {
        // Makes two spellings of one file compare equal, such as shots/trace.jsonl and
        // ./shots/../shots/trace.jsonl. weakly_canonical accepts a path whose last parts do not
        // exist yet, which is usual here, as neither file has to be there before the run.
        const auto resolved = [](const std::filesystem::path& p) {
            std::error_code ec;
            return std::filesystem::weakly_canonical(std::filesystem::absolute(p, ec), ec);
        };
        const std::filesystem::path trace = o.out / "trace.jsonl";
        TraceTarget page;
        // The page is built from the trace, so it may not take the trace's own place: --out shots
        // with --report shots/trace.jsonl stops here. Any other path goes through the shared check
        // against the script and the content.
        if (resolved(*o.report) == resolved(trace))
            page.problem = "expected a file other than the trace, found " + trace.string();
        else
            page = resolve_trace_target(*o.report, o.script, o.content, "report page");
        const std::string& problem = page.problem;
        if (!problem.empty()) {
            err << "error: --report " << o.report->string() << ": " << problem << '\n';
            return std::nullopt;
        }
        return page.path;
    }
    // Null after printing why when the trace cannot be opened.
    static std::unique_ptr<RenderReport> open(std::filesystem::path page, const RenderOptions& o,
                                              std::ostream& err) {
        // Opening the trace happens in the constructor and fails by exception; it is turned into a
        // message and null here, so run_render can simply return. The constructor is private,
        // which is why make_unique is not used.
        try {
            return std::unique_ptr<RenderReport>(
                new RenderReport(std::move(page), o.out / "trace.jsonl"));
        } catch (const std::exception& e) {
            err << "error: --report " << o.report->string() << ": " << e.what() << '\n';
            return nullptr;
        }
    }
    TraceWriter& trace() { return trace_; }
    ThumbnailFrames& thumbnails() { return thumbnails_; }
    // `video`: the run's MP4, or empty (write_report links it from the page).
    // False after printing why the trace or the page was not written.
    bool finish(const std::string& title, const std::filesystem::path& video, std::ostream& err) {
        // The trace has to be finished first, since write_report is given its path and not its
        // events. If that fails, && skips the page, and problem still holds the reason that gets
        // printed.
        std::string problem;
        if (trace_.finish(problem) && write_report(trace_path_, page_, title, problem,
                                                   thumbnails_.thumbnails().chosen(), video))
            return true;
        err << "error: --report: " << problem << '\n';
        return false;
    }
    const std::filesystem::path& page() const { return page_; }

private:
    // trace is copied into trace_path_ and then moved into trace_. Members are initialized in the
    // order they are declared, so trace_path_ must stay declared ahead of trace_, or it would copy
    // a moved-from path.
    RenderReport(std::filesystem::path page, std::filesystem::path trace)
        : page_(std::move(page)), trace_path_(trace), trace_(std::move(trace)) {}
    std::filesystem::path page_, trace_path_;
    TraceWriter trace_;
    // Bound to trace_, so it has to be declared after it: it is then built later and destroyed
    // earlier.
    ThumbnailFrames thumbnails_{trace_};
};

// Every output claimed before anything is read or drawn; false after
// printing why one may not be written. `page` is where the report goes.
bool claim_outputs(const RenderOptions& o, output::OutputRule& rule,
                   std::optional<std::filesystem::path>& page, std::ostream& err) {
    // page is filled only when there is a report; run_render relies on that when it dereferences
    // page to open one.
    if (o.report && !(page = RenderReport::place(o, err))) return false;
    if (!claim_output(rule, o.out, "--out", err, true)) return false;
    // The trace is claimed only with --report, as a render without one writes no trace.
    if (o.report && !(claim_output(rule, o.out / "trace.jsonl", "the --report trace", err) &&
                      claim_output(rule, *o.report, "--report", err)))
        return false;
    return !o.video || claim_output(rule, *o.video, "--mp4", err);
}

// The frames of a render, as --frames and --every choose them: the PNG
// files, the MP4 when one is made, and the progress line (every frame).
class RenderOutputs {
public:
    // The PNG and video frames are wrapped in the --frames and --every selection, while the
    // progress line is not. total therefore counts the frames run, not those written: a run of 180
    // frames with --every 10 still reports against 180.
    RenderOutputs(const RenderOptions& o, const output::OutputRule& rule, ProgressBar& bar,
                  std::uint64_t total)
        : options_(o),
          pngs_(o.out, o.encoding, &rule),
          progress_(bar,
                    [total](const DrawnFrame&, std::uint64_t drawn) {
                        return fmt::format("frame {} of {}", drawn, total);
                    }),
          selected_pngs_(o.frames, pngs_),
          selected_video_(o.frames, video_frames_) {}

    // False after printing why the encoder did not start.
    bool start_video(const std::filesystem::path& ffmpeg, int fps, std::ostream& err) {
        // Dereferences the video path, so it may be called only when one was given; run_render
        // ensures this by calling it only with an encoder found for that path. It must also come
        // before add_to, which attaches the video frames only if with_video_ is already set.
        with_video_ = app::start_video(video_,
                                       {.ffmpeg = ffmpeg,
                                        .file = *options_.video,
                                        .width = options_.width,
                                        .height = options_.height,
                                        .fps = fps,
                                        .settings = options_.encoding},
                                       err);
        return with_video_;
    }
    // The report's thumbnails, when there is a report, come first.
    void add_to(ScriptedRun& run, ThumbnailFrames* thumbnails) {
        if (thumbnails != nullptr) run.add_output(*thumbnails);
        run.add_output(selected_pngs_);
        if (with_video_) run.add_output(selected_video_);
        run.add_output(progress_);
    }
    // The last PNG files and the MP4 with its sound; false after printing
    // the first problem (the encoder's destructor leaves no partial video).
    bool finish(ScriptedRun& run, int fps, std::ostream& err) {
        // Stops at the first failure, so problem keeps the earliest reason: one from the run
        // itself, then the PNG files, then the video. The sound comes from the run's runtime, so
        // the run must have played and still be alive.
        std::string problem = run.output_problem();
        const bool ok = problem.empty() && pngs_.finish(problem) &&
                        (!with_video_ || video_frames_.finish(run.runtime().audio(), fps, problem));
        if (!ok) err << "error: " << problem << '\n';
        return ok;
    }
    std::uint64_t written() const { return pngs_.written(); }

private:
    // Kept by reference, so the options must outlive this object. Below, each wrapper is declared
    // after what it wraps (video_frames_ after video_, the selections after pngs_ and
    // video_frames_) and so is destroyed before it.
    const RenderOptions& options_;
    render::VideoEncoder video_;
    PngFrames pngs_;
    VideoFrames video_frames_{video_};
    ProgressFrames progress_;
    SelectedFrames selected_pngs_, selected_video_;
    bool with_video_ = false;
};

// The --script read and parsed, or the preview's own; false after printing why.
bool read_script(const RenderOptions& o, ScriptParse& parsed, std::ostream& err) {
    if (!o.preview) return read_session_script(o.script, parsed, err);
    parsed.script = preview_script(o.frames);
    return true;
}

// The run's last line: what was written, or what failed.
int summary(const SessionPlayer::Result& result, std::uint64_t written,
            const RenderOptions& options, bool video, const std::filesystem::path* page,
            std::ostream& out, std::ostream& err) {
    // The chosen stream also decides the wording and the exit code, so out and err have to be two
    // distinct objects. Refused inputs fail a run even when every expectation held: with 0
    // failures of 5 and 1 refused input, the line starts with "failed: 0 of 5 expectations, 1
    // inputs" and the result is kExitFailed.
    std::ostream& to = result.failures > 0 || result.refused_inputs > 0 ? err : out;
    if (&to == &err)
        err << "failed: " << result.failures << " of " << result.expectations << " expectations, "
            << result.refused_inputs << " inputs that could not happen; ";
    else
        out << "ok: ";
    to << written << " frames in " << options.out.string();
    if (video) to << ", video " << options.video->string();
    if (page != nullptr) to << ", report " << page->string();
    to << '\n';
    return &to == &err ? kExitFailed : kExitOk;
}

}  // namespace

int run_render(const RenderOptions& options, const host::TypeRegistry& registry, std::ostream& out,
               std::ostream& err) {
    output::OutputRule rule = scripted_run_rule(options.script, options.content);
    std::optional<std::filesystem::path> page;
    if (!claim_outputs(options, rule, page, err)) return kExitFailed;
    ScriptParse parsed;
    if (!read_script(options, parsed, err)) return kExitFailed;
    // Stands in for the script's path in messages and as the report's title, since a preview has
    // no script file.
    const std::string script_name =
        options.preview ? "--preview " + options.preview->target : options.script.string();
    // Finding no encoder does not end the run: ffmpeg stays empty, and the steps below write the
    // PNG files without a video.
    const std::optional<std::filesystem::path> ffmpeg =
        options.video ? find_video_encoder("PNG frames are", err) : std::nullopt;
    const int fps = parsed.script.fps.value_or(60);
    const auto content = read_checked_content({.content = options.content,
                                               .script_name = script_name,
                                               .fps = fps,
                                               .quiet = options.quiet},
                                              parsed.script, registry, err);
    if (!content) return kExitFailed;
    // The exit code when plan_preview refuses; it may change it, for instance to a usage error for
    // an unknown target.
    int refused = kExitFailed;
    std::optional<PreviewPlan> preview;
    if (options.preview && !(preview = plan_preview(*content, *options.preview, err, refused)))
        return refused;
    // Made only after script, content and preview have been accepted, so a refusal up to here
    // creates no folder. It has to exist before the report opens its trace in it.
    if (!make_output_folder(options.out, err)) return kExitFailed;
    std::unique_ptr<RenderReport> report;
    // Moves the path out of page, so from here on the page's place is asked of report.
    if (options.report && !(report = RenderReport::open(std::move(*page), options, err)))
        return kExitFailed;

    const std::uint64_t total = frames_to_run(parsed.script, fps);
    RunConsole console(err, total, !options.quiet);
    const render::RenderOptions picture{
        .width = options.width, .height = options.height, .safe_area = options.safe_area};
    // A script that names no seed gets 1, so repeated renders of it start from the same seed.
    const auto opened = open_drawn_run({.content = *content,
                                        .folder = options.content,
                                        .registry = registry,
                                        .fps = fps,
                                        .seed = parsed.script.seed.value_or(1)},
                                       picture, err);
    if (!opened) return kExitFailed;
    const std::unique_ptr<ScriptedRun>& run = opened->run;
    // Declared after opened, so it is destroyed before the run and the drawing it was opened on,
    // and it stays alive through play. With a report, the trace also hears the found event from
    // it.
    const auto camera = preview ? open_preview(*run, *opened->drawing, registry, *preview, picture,
                                               report ? &report->trace() : nullptr)
                                : nullptr;
    RenderOutputs outputs(options, rule, console.bar, total);
    if (ffmpeg && !outputs.start_video(*ffmpeg, fps, err)) return kExitFailed;
    console.stream_log(run->runtime(), options.quiet);
    outputs.add_to(*run, report ? &report->thumbnails() : nullptr);
    std::vector<PlayerEvents*> listeners;
    if (report) listeners.push_back(&report->trace());
    const auto played = run->play({.script = parsed.script,
                                   .script_name = script_name,
                                   .failures = console.log.lines(),
                                   .listeners = std::move(listeners),
                                   .first_scene = preview ? preview->scene : 0});
    // Flushed before any closing error or summary is printed, so those come after the log.
    console.log.flush();
    if (!played || !outputs.finish(*run, fps, err)) return kExitFailed;
    // The page embeds the run's MP4, but not a video of only some frames.
    const std::filesystem::path embedded =
        ffmpeg && options.frames.all() ? *options.video : std::filesystem::path();
    if (report && !report->finish(script_name, embedded, err)) return kExitFailed;
    // Whether an encoder was found is passed on, not whether --mp4 was given, so the summary names
    // a video only if one was made.
    return summary(*played, outputs.written(), options, ffmpeg.has_value(),
                   report ? &report->page() : nullptr, out, err);
}

namespace {

// The flags of `render` that name files, kept as given until the run.
struct RenderFlags {
    // The parser writes into these members through references, so the object must stay at one
    // address until parsing is over and the action has run.
    RenderOptions options;
    std::string content, script, out, video, report, preview;
    CLI::Option *video_option = nullptr, *old_video_option = nullptr, *report_option = nullptr,
                *preview_option = nullptr;
    bool watch = false;
    PreviewPose pose;

    RenderOptions read(std::ostream& err) const {
        RenderOptions o = options;
        o.content = content;
        o.script = script;
        o.out = out;
        if (old_video_option->count() > 0)
            err << "warning: render --video is deprecated, use --mp4 (--video names an "
                   "input clip in demo, run and track)\n";
        // Both options store into the same string and exclude each other, so whichever was given
        // has left its path in video.
        if (video_option->count() + old_video_option->count() > 0) o.video = video;
        o.report = given(report_option, report);
        if (preview_option->count() > 0) o.preview = PreviewOptions{preview, pose};
        o.quiet = o.quiet || watch;  // only the results are compared
        return o;
    }
};

void add_output_flags(CLI::App& render, RenderFlags& f) {
    render.add_option("--out", f.out, "Folder for the PNG frames")->required();
    f.video_option =
        render.add_option("--mp4", f.video, "Also write an MP4 (needs ffmpeg)")->type_name("FILE");
    // The old name of --mp4: elsewhere --video names an input clip.
    f.old_video_option = render.add_option("--video", f.video, "Deprecated: use --mp4")
                             ->type_name("FILE")
                             ->excludes(f.video_option);
    add_size_flag(render, f.options.width, f.options.height, "Picture size, default 720x1280");
    add_safe_area_flag(render, f.options.safe_area);
    f.report_option =
        render
            .add_option("--report", f.report,
                        "Also write the run's report page, with thumbnails at its marks, here")
            ->check(refuse_empty_path, "")
            ->type_name("PATH");
    render.add_flag("--quiet", f.options.quiet,
                    "Do not stream the log or the progress bar to stderr");
}

void add_encoding_flags(CLI::App& render, RenderFlags& f) {
    render
        .add_option("--png-level", f.options.encoding.png_level,
                    "PNG compression from 0 to 12, default 1 (fast); higher makes smaller files")
        ->check(CLI::Range(render::kLowestPngLevel, render::kHighestPngLevel));
    render.add_flag("--quality", f.options.encoding.video_quality,
                    "Encode the MP4 with x264's slower default preset: smaller, ~2.3x slower");
}

void add_frame_flags(CLI::App& render, RenderFlags& f) {
    // Parsed inside the callback so that a bad range is reported as a usage error while the
    // command line is read. "30..90" sets first to 30 and last to 90; "30.." leaves the last frame
    // open.
    render
        .add_option_function<std::string>(
            "--frames",
            [&f](const std::string& text) {
                std::string problem;
                const auto range = parse_frame_range(text, problem);
                if (!range) throw CLI::ValidationError("--frames", problem);
                f.options.frames.first = range->first;
                f.options.frames.last = range->last;
            },
            "Write only frames A to B (frame numbers, both included; \"A..\" to the end)")
        ->type_name("A..B");
    // Counts from the first frame written, not from frame 0: --frames 10..30 --every 10 writes
    // frames 10, 20 and 30.
    render
        .add_option("--every", f.options.frames.every,
                    "Write every Nth frame from the first one written, default 1")
        ->check(CLI::PositiveNumber);
}

}  // namespace

Command add_render_command(CLI::App& cli, const host::TypeRegistry& registry) {
    // Shared with the action returned below, which keeps the flags alive after this function
    // returns. The registry is captured by reference and must outlive the command.
    auto f = std::make_shared<RenderFlags>();
    CLI::App* render = cli.add_subcommand("render", handed_on_summary("render"));
    CLI::Option* script = add_content_and_script(*render, f->content, f->script,
                                                 "Session script (this or --preview)");
    // Either --script or --preview will do, which the parser is not told; render_source_refusal
    // turns down a command line with neither.
    script->required(false);
    f->preview_option = add_preview_flags(*render, *script, f->preview, f->pose);
    add_output_flags(*render, *f);
    add_encoding_flags(*render, *f);
    add_frame_flags(*render, *f);
    render->add_flag("--watch", f->watch, watch_flag_help);
    return {
        render, [&registry, f](std::ostream& out, std::ostream& err) {
            // Read once, outside the function handed to the watch, so the deprecation warning is
            // not repeated with each new render.
            const RenderOptions options = f->read(err);
            if (const std::string why =
                    safe_area_problem(options.safe_area, options.width, options.height);
                !why.empty()) {
                err << "error: --safe-area: " << why << '\n';
                return kExitUsage;
            }
            if (const std::string why =
                    render_source_refusal(!options.script.empty(), options.preview, options.frames);
                !why.empty()) {
                err << "error: " << why << '\n';
                return kExitUsage;
            }
            return run_scripted_or_watch(
                f->watch,
                {.content = options.content,
                 .script = options.script,
                 .outputs = {options.out, options.video.value_or(""), options.report.value_or("")}},
                [&](std::ostream& o, std::ostream& e) {
                    // Each call starts over from the files on disk, reading script and content
                    // again, so a render under --watch picks up what was saved.
                    return run_render(options, registry, o, e);
                },
                out, err);
        }};
}

}  // namespace app
