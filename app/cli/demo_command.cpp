#include "app/cli/demo_command.hpp"

#include <fmt/format.h>

#include <memory>

#include "app/cli/flags.hpp"
#include "app/cli/handed_on.hpp"
#include "app/cli/run_steps.hpp"
#include "app/cli/video_steps.hpp"
#include "app/report/report_page.hpp"
#include "app/run/clip_camera.hpp"
#include "app/run/frame_outputs.hpp"
#include "app/run/gl_drawing.hpp"
#include "app/run/log_console.hpp"
#include "app/run/output_claims.hpp"
#include "app/run/progress_bar.hpp"
#include "app/run/run_inputs.hpp"
#include "app/run/scripted_run.hpp"
#include "app/run/stage_timer.hpp"
#include "app/run/target_models.hpp"
#include "app/session/session_script.hpp"
#include "app/session/trace_writer.hpp"
#include "render/video_encoder.hpp"
#include "scenefile/content.hpp"

namespace app {

namespace {

// The runtime's view of which targets are in view, to name the changes in
// the trace, on the contact sheet and in the progress line.
class FoundWatch {
public:
    explicit FoundWatch(std::vector<std::string> names)
        : names_(std::move(names)), in_view_(names_.size(), false) {}
    // The changes since the last call, as "found NAME" / "lost NAME".
    std::vector<std::string> changes(const host::ArSession& ar) {
        std::vector<std::string> out;
        for (std::size_t i = 0; i < names_.size(); ++i) {
            const bool now = ar.in_view(names_[i]);
            if (now != in_view_[i]) out.push_back((now ? "found " : "lost ") + names_[i]);
            in_view_[i] = now;
        }
        return out;
    }
    std::string found() const {
        std::string s;
        for (std::size_t i = 0; i < names_.size(); ++i)
            if (in_view_[i]) s += (s.empty() ? "" : " ") + names_[i];
        return s;
    }

private:
    std::vector<std::string> names_;
    std::vector<bool> in_view_;
};

// The clip and a tracker of the build's targets; false after printing why.
bool open_clip(const std::filesystem::path& video, const scenefile::Content& content,
               std::unique_ptr<ClipCamera>& camera, std::unique_ptr<tracking::Tracker>& tracker,
               std::ostream& err) {
    try {
        camera = std::make_unique<ClipCamera>(tracking::FrameSource::open_video(video));
        tracker = std::make_unique<tracking::Tracker>(
            load_target_models(content, err), tracking::TrackerSettings{},
            camera_matching_renderer(camera->frame_size()));
        return true;
    } catch (const std::exception& e) {
        err << "error: " << e.what() << '\n';
        return false;
    }
}

// The outputs of a demo, in its --out folder.
struct DemoFiles {
    explicit DemoFiles(const std::filesystem::path& out)
        : mp4(out / "demo.mp4"),
          sheet(out / "demo-contact.png"),
          trace(out / "demo.trace.jsonl"),
          page(out / "demo.html") {}
    std::filesystem::path mp4, sheet, trace, page;
};

// Every output claimed before anything is read or drawn; false after
// printing why one may not be written.
bool claim_outputs(const PipelineOptions& o, const DemoFiles& files, std::ostream& err) {
    output::OutputRule rule = scripted_run_rule(o.script, o.content);
    rule.add_input(o.video, "the camera clip");
    if (!claim_output(rule, o.out, "--out", err, true)) return false;
    if (!o.no_video && !claim_output(rule, files.mp4, "--out", err)) return false;
    for (const auto* file : {&files.sheet, &files.trace, &files.page})
        if (!claim_output(rule, *file, "--out", err)) return false;
    return true;
}

// Which of the files were put in place; only those are listed. `all`:
// every output the run had was written.
struct Written {
    bool video = false, sheet = false, trace = false, page = false;
    bool all = false;
};

void print_files(const DemoFiles& files, const Written& written, std::size_t moments,
                 std::ostream& to) {
    if (written.video) to << "  video:         " << files.mp4.string() << '\n';
    if (written.sheet)
        to << "  contact sheet: " << files.sheet.string() << " (" << moments << " moments)\n";
    if (written.page) to << "  report page:   " << files.page.string() << '\n';
    if (written.trace) to << "  trace:         " << files.trace.string() << '\n';
}

// "12.30 s: decode 1.20 s, track 5.00 s, run 0.80 s, render 2.10 s, encode 3.20 s"
std::string stage_line(const StageTimes& t) {
    return fmt::format(
        "{:.2f} s: decode {:.2f} s, track {:.2f} s, run {:.2f} s, render {:.2f} s, "
        "encode {:.2f} s",
        t.total, t.decode, t.track, t.run(), t.render, t.encode);
}

// The same times for the report page, in the closing line's order.
std::vector<StageTime> stage_list(const StageTimes& t) {
    return {{"decode", t.decode},
            {"track", t.track},
            {"run", t.run()},
            {"render", t.render},
            {"encode", t.encode}};
}

// Why a demo failed, for its closing line; empty when it did not.
std::string failure_reason(const SessionPlayer::Result& result, bool outputs_ok) {
    std::string why;
    if (result.failures > 0)
        why = fmt::format("{} of {} expectations failed", result.failures, result.expectations);
    if (result.refused_inputs > 0)
        why += fmt::format("{}{} inputs could not happen", why.empty() ? "" : ", ",
                           result.refused_inputs);
    if (!why.empty()) why = "the run failed: " + why + " (listed above)";
    if (!outputs_ok) why += std::string(why.empty() ? "" : "; ") + "an output was not written";
    return why;
}

// One demo: the clip and its tracker, the scripted run drawing over the
// clip, and its outputs (contact sheet, thumbnails, MP4, progress, trace).
class DemoRun {
public:
    DemoRun(const PipelineOptions& o, const DemoFiles& files, std::uint64_t total,
            std::vector<std::string> targets, std::ostream& err)
        : o_(o),
          files_(files),
          err_(err),
          watch_(std::move(targets)),
          console_(err, total, !o.quiet),
          progress_(console_.bar, [this](const DrawnFrame& frame, std::uint64_t) {
              return fmt::format("{:6.2f} s  found: {:<40.40}", frame.time,
                                 watch_.found().empty() ? "-" : watch_.found());
          }) {}

    // The clip, its tracker, the run, the trace and the encoder; false after
    // printing why one could not be opened.
    bool open(const scenefile::Content& content, const host::TypeRegistry& registry,
              const SessionScript& script, int fps) {
        if (!open_clip(o_.video, content, camera_, tracker_, err_)) return false;
        const render::RenderOptions picture{.width = o_.width, .height = o_.height};
        auto opened = open_drawn_run({.content = content,
                                      .folder = o_.content,
                                      .registry = registry,
                                      .fps = fps,
                                      .seed = script.seed.value_or(1)},
                                     picture, err_);
        if (!opened) return false;
        run_ = std::move(opened->run);
        drawing_ = std::move(opened->drawing);
        if (!o_.no_video) ffmpeg_ = find_video_encoder("the contact sheet and report are", err_);
        trace_ = std::make_unique<TraceWriter>(files_.trace);
        thumbnails_ = std::make_unique<ThumbnailFrames>(*trace_);
        return !ffmpeg_ || start_video(video_,
                                       {.ffmpeg = *ffmpeg_,
                                        .file = files_.mp4,
                                        .width = o_.width,
                                        .height = o_.height,
                                        .fps = fps,
                                        .settings = o_.encoding},
                                       err_);
    }

    // Plays the script over the clip; none after printing that the first
    // scene did not load.
    std::optional<SessionPlayer::Result> play(const SessionScript& script) {
        run_->add_output(sheet_);
        run_->add_output(*thumbnails_);  // the report page's pictures at its marks
        if (ffmpeg_) run_->add_output(video_frames_);
        run_->add_output(progress_);
        // A found or lost is told on the sheet and in the trace of the frame
        // its status reaches the runtime in.
        drawing_->attach_camera(*camera_, *tracker_, o_.video, [this](std::uint64_t next) {
            for (const std::string& change : watch_.changes(run_->runtime().ar())) {
                sheet_.sheet().offer(next, change);
                trace_->frame_event(change);
            }
        });
        sheet_.sheet().offer(0, "start");
        return run_->play({.script = script,
                           .script_name = o_.script.string(),
                           .failures = console_.log.lines(),
                           .listeners = {trace_.get(), &sheet_}});
    }

    // The MP4 with its sound, the trace, the sheet and the page; nothing
    // after a trace that could not be put in place.
    Written write_files(int fps) {
        times_ = run_->stage_times();
        Written written;
        std::string problem;
        bool ok = run_->output_problem().empty() || failed(run_->output_problem());
        if (ok && ffmpeg_) {
            // The encoder's last frames, and the run's sound muxed in.
            const StageTimer encoding(times_.encode), total(times_.total);
            written.video =
                video_frames_.finish(run_->runtime().audio(), fps, problem) || failed(problem);
        }
        ok = ok && (!ffmpeg_ || written.video);
        written.trace = trace_->finish(problem) || failed(problem);
        if (!written.trace) return written;
        written.sheet = sheet_.sheet().write(files_.sheet, problem) || failed(problem);
        // The page embeds the video beside it, synced to its timeline.
        const std::filesystem::path embedded = written.video ? files_.mp4 : "";
        written.page =
            write_report(files_.trace, files_.page, o_.script.string(), problem,
                         thumbnails_->thumbnails().chosen(), embedded, stage_list(times_)) ||
            failed(problem);
        if (!drawing_->clip_end().empty()) err_ << "warning: " << drawing_->clip_end() << '\n';
        written.all = ok && written.sheet && written.page;
        if (camera_->decoded() == 0)
            written.all = failed(o_.video.string() + ": no frame could be read");
        return written;
    }

    // The closing line and the files written; the exit code.
    int report(const SessionPlayer::Result& result, const Written& written, std::ostream& out) {
        // The frames drawn are the script's run; they showed clip frames 0 to
        // `shown` of the count the clip claims. A run that could not write all
        // its files says so on stderr, listing only those it wrote.
        const std::string of_clip =
            camera_->count() > 0 ? fmt::format(" of its {}", camera_->count()) : "";
        const std::string why = failure_reason(result, written.all);
        std::ostream& to = why.empty() ? out : err_;
        to << fmt::format(
            "{}: {}{} frames drawn from {} (clip frames 0 to {}{}), {} errors logged; {}\n",
            why.empty() ? "ok" : "failed", why.empty() ? "" : why + "; ", progress_.drawn(),
            o_.video.string(), drawing_->clip_frame_shown(), of_clip, result.errors,
            stage_line(times_));
        print_files(files_, written, sheet_.sheet().size(), to);
        return why.empty() ? kExitOk : kExitFailed;
    }

private:
    bool failed(const std::string& why) {
        err_ << "error: " << why << '\n';
        return false;
    }

    const PipelineOptions& o_;
    const DemoFiles& files_;
    std::ostream& err_;
    FoundWatch watch_;
    RunConsole console_;
    ProgressFrames progress_;
    std::unique_ptr<ClipCamera> camera_;
    std::unique_ptr<tracking::Tracker> tracker_;
    std::unique_ptr<ScriptedRun> run_;
    std::unique_ptr<GlDrawing> drawing_;  // goes before the run it draws
    std::optional<std::filesystem::path> ffmpeg_;
    std::unique_ptr<TraceWriter> trace_;
    std::unique_ptr<ThumbnailFrames> thumbnails_;
    render::VideoEncoder video_;
    VideoFrames video_frames_{video_};
    ContactSheetFrames sheet_;
    StageTimes times_;
};

}  // namespace

int run_pipeline(const PipelineOptions& o, const host::TypeRegistry& registry, std::ostream& out,
                 std::ostream& err) {
    const DemoFiles files(o.out);
    if (!claim_outputs(o, files, err)) return kExitFailed;
    ScriptParse parsed;
    if (!read_session_script(o.script, parsed, err)) return kExitFailed;
    const int fps = parsed.script.fps.value_or(30);
    // Content warnings are `check`'s to show; the demo shows only errors.
    const auto content = read_checked_content(
        {.content = o.content, .script_name = o.script.string(), .fps = fps, .quiet = true},
        parsed.script, registry, err);
    if (!content || !make_output_folder(o.out, err)) return kExitFailed;
    DemoRun demo(o, files, frames_to_run(parsed.script, fps), content->target_names(), err);
    if (!demo.open(*content, registry, parsed.script, fps)) return kExitFailed;
    const auto played = demo.play(parsed.script);
    if (!played) return kExitFailed;
    const Written written = demo.write_files(fps);
    if (!written.trace) return kExitFailed;
    return demo.report(*played, written, out);
}

Command add_demo_command(CLI::App& cli, const host::TypeRegistry& registry) {
    struct Flags {
        PipelineOptions options;
        std::string content, script, video, out;
    };
    auto f = std::make_shared<Flags>();
    CLI::App* demo = cli.add_subcommand("demo", handed_on_summary("demo"));
    add_content_and_script(*demo, f->content, f->script, "Session script of the taps");
    demo->add_option("--video", f->video, "The camera clip")->required()->type_name("FILE");
    demo->add_option("--out", f->out, "Folder for demo.mp4, demo-contact.png, demo.html")
        ->required();
    add_size_flag(*demo, f->options.width, f->options.height, "Picture size, default 360x640");
    demo->add_flag("--quiet", f->options.quiet, "Do not show the progress bar");
    demo->add_flag("--no-video", f->options.no_video, "Do not write the MP4");
    demo->add_flag("--quality", f->options.encoding.video_quality,
                   "Encode the MP4 with x264's slower default preset: smaller, ~2.3x slower");
    return {demo, [&registry, f](std::ostream& out, std::ostream& err) {
                PipelineOptions options = f->options;
                options.content = f->content;
                options.script = f->script;
                options.video = f->video;
                options.out = f->out;
                return run_pipeline(options, registry, out, err);
            }};
}

}  // namespace app
