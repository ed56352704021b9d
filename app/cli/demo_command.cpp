#include "app/cli/demo_command.hpp"

#include <unistd.h>

#include <fmt/format.h>

#include <chrono>
#include <memory>

#include "app/cli/flags.hpp"
#include "app/cli/handed_on.hpp"
#include "app/report/report_page.hpp"
#include "app/run/clip_camera.hpp"
#include "app/run/frame_outputs.hpp"
#include "app/run/gl_drawing.hpp"
#include "app/run/log_console.hpp"
#include "app/run/output_claims.hpp"
#include "app/run/progress_bar.hpp"
#include "app/run/run_inputs.hpp"
#include "app/run/scripted_run.hpp"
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
            load_target_models(content), tracking::TrackerSettings{},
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

// Which of the files were put in place; only those are listed.
struct Written {
    bool video = false, sheet = false, trace = false, page = false;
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
    if (!content) return kExitFailed;
    const std::uint64_t total = frames_to_run(parsed.script, fps);
    std::error_code ec;
    std::filesystem::create_directories(o.out, ec);
    if (ec) {
        err << "error: --out " << o.out.string() << ": " << ec.message() << '\n';
        return kExitFailed;
    }
    const auto &mp4 = files.mp4, &sheet_png = files.sheet, &trace_file = files.trace,
               &page = files.page;

    std::unique_ptr<tracking::Tracker> tracker;
    std::unique_ptr<ClipCamera> camera;
    if (!open_clip(o.video, *content, camera, tracker, err)) return kExitFailed;
    const render::RenderOptions picture{.width = o.width, .height = o.height};
    ScriptedRun run({.content = *content,
                     .folder = o.content,
                     .registry = registry,
                     .fps = fps,
                     .seed = parsed.script.seed.value_or(1),
                     .aspect = aspect_of(picture)});
    const auto drawing = GlDrawing::open(run, o.content, picture, err);
    if (!drawing) return kExitFailed;
    std::optional<std::filesystem::path> ffmpeg;
    if (!o.no_video) {
        ffmpeg = render::find_ffmpeg();
        if (!ffmpeg)
            err << "note: ffmpeg is not on PATH, so no video is made (install the ffmpeg "
                   "package); the contact sheet and report are still written\n";
    }

    TraceWriter trace(trace_file);
    render::VideoEncoder video;
    std::string problem;
    if (ffmpeg &&
        !video.start(*ffmpeg, mp4, o.width, o.height, fps, problem, with_sound_track(o.encoding))) {
        err << "error: " << problem << '\n';
        return kExitFailed;
    }

    FoundWatch watch(content->target_names());
    ContactSheetFrames sheet;
    ThumbnailFrames thumbnails(trace);  // the report page's pictures at its marks
    VideoFrames video_frames(video);
    ProgressBar bar(err, total, ::isatty(STDERR_FILENO) == 1 && !o.quiet);
    LogConsole console(bar);
    ProgressFrames progress(bar, [&watch](const DrawnFrame& frame, std::uint64_t) {
        return fmt::format("{:6.2f} s  found: {:<40.40}", frame.time,
                           watch.found().empty() ? "-" : watch.found());
    });
    run.add_output(sheet);
    run.add_output(thumbnails);
    if (ffmpeg) run.add_output(video_frames);
    run.add_output(progress);
    drawing->attach_camera(*camera, *tracker, o.video, [&](std::uint64_t next) {
        for (std::string& change : watch.changes(run.runtime().ar())) {
            sheet.sheet().offer(next, change);
            trace.frame_event(change);
        }
    });
    sheet.sheet().offer(0, "start");
    const auto played = run.play({.script = parsed.script,
                                  .script_name = o.script.string(),
                                  .failures = console.lines(),
                                  .listeners = {&trace, &sheet}});
    if (!played) return kExitFailed;
    const SessionPlayer::Result& result = *played;
    const auto failed = [&err](const std::string& why) {
        err << "error: " << why << '\n';
        return false;
    };
    StageTimes times = run.stage_times();
    Written written;
    bool ok = run.output_problem().empty() || failed(run.output_problem());
    if (ok && ffmpeg) {
        const auto start = std::chrono::steady_clock::now();
        // The encoder's last frames, and the run's sound muxed in.
        written.video = video_frames.finish(run.runtime().audio(), fps, problem) || failed(problem);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        times.encode += seconds;
        times.total += seconds;
    }
    ok = ok && (!ffmpeg || written.video);
    written.trace = trace.finish(problem) || failed(problem);
    if (!written.trace) return kExitFailed;
    written.sheet = sheet.sheet().write(sheet_png, problem) || failed(problem);
    // The page embeds the video beside it, synced to its timeline.
    const std::filesystem::path embedded = written.video ? mp4 : "";
    written.page = write_report(trace_file, page, o.script.string(), problem,
                                thumbnails.thumbnails().chosen(), embedded) ||
                   failed(problem);
    ok = ok && written.sheet && written.page;
    if (!drawing->clip_end().empty()) err << "warning: " << drawing->clip_end() << '\n';
    if (camera->decoded() == 0) ok = failed(o.video.string() + ": no frame could be read");
    // The frames drawn are the script's run; they showed clip frames 0 to
    // `shown` of the count the clip claims. A run that could not write all
    // its files says so on stderr, listing only those it wrote.
    const std::string of_clip =
        camera->count() > 0 ? fmt::format(" of its {}", camera->count()) : "";
    const std::string why = failure_reason(result, ok);
    std::ostream& to = why.empty() ? out : err;
    to << fmt::format(
        "{}: {}{} frames drawn from {} (clip frames 0 to {}{}), {} errors logged; {}\n",
        why.empty() ? "ok" : "failed", why.empty() ? "" : why + "; ", progress.drawn(),
        o.video.string(), drawing->clip_frame_shown(), of_clip, result.errors, stage_line(times));
    print_files(files, written, sheet.sheet().size(), to);
    return why.empty() ? kExitOk : kExitFailed;
}

Command add_demo_command(CLI::App& cli, const host::TypeRegistry& registry) {
    struct Flags {
        PipelineOptions options;
        std::string content, script, video, out;
    };
    auto f = std::make_shared<Flags>();
    CLI::App* demo = cli.add_subcommand("demo", handed_on_summary("demo"));
    demo->add_option("content", f->content, "Content folder (with build.json)")->required();
    demo->add_option("--script", f->script, "Session script of the taps")->required();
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
