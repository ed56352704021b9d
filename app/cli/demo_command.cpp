#include "app/cli/demo_command.hpp"

#include <unistd.h>

#include <fmt/format.h>
#include <memory>
#include <sstream>

#include "app/cli/flags.hpp"
#include "app/report/report_page.hpp"
#include "app/report/report_thumbnails.hpp"
#include "app/run/clip_camera.hpp"
#include "app/run/contact_sheet.hpp"
#include "app/run/progress_bar.hpp"
#include "app/run/run_inputs.hpp"
#include "app/session/session_player.hpp"
#include "app/session/session_script.hpp"
#include "app/session/trace_writer.hpp"
#include "render/frame_renderer.hpp"
#include "render/gl_context.hpp"
#include "render/png.hpp"
#include "render/video_encoder.hpp"
#include "scenefile/content.hpp"
#include "tracking/error.hpp"
#include "tracking/feature_cache.hpp"
#include "tracking/runtime_feed.hpp"

#include <opencv2/imgproc.hpp>

namespace app {

namespace {

// Every target of the build, from the user's feature cache when there is one.
std::vector<tracking::TargetModel> load_models(const scenefile::Content& content) {
    const tracking::TrackerSettings settings;
    const auto cache = tracking::FeatureCache::user_default();
    std::vector<tracking::TargetModel> models;
    for (const auto& t : content.build.targets) {
        const auto resolved = content.root.resolve(t.image);
        if (!resolved.path)
            throw tracking::TrackingError("target \"" + scenefile::printable(t.name) + "\" image " +
                                          scenefile::printable(t.image) + ": " + resolved.refusal);
        models.push_back(cache ? cache->load(t.name, *resolved.path, t.width, settings)
                               : tracking::load_target(t.name, *resolved.path, t.width, settings));
    }
    return models;
}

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

}  // namespace

int run_pipeline(const PipelineOptions& o, const host::TypeRegistry& registry, std::ostream& out,
                 std::ostream& err) {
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
    const auto mp4 = o.out / "demo.mp4", sheet_png = o.out / "demo-contact.png",
               trace_file = o.out / "demo.trace.jsonl", page = o.out / "demo.html";

    std::unique_ptr<tracking::Tracker> tracker;
    std::unique_ptr<ClipCamera> camera;
    std::unique_ptr<render::GlContext> context;
    try {
        camera = std::make_unique<ClipCamera>(tracking::FrameSource::open_video(o.video));
        tracker =
            std::make_unique<tracking::Tracker>(load_models(*content), tracking::TrackerSettings{},
                                                camera_matching_renderer(camera->frame_size()));
        context = std::make_unique<render::GlContext>();
    } catch (const std::exception& e) {
        err << "error: " << e.what() << '\n';
        return kExitFailed;
    }
    std::optional<std::filesystem::path> ffmpeg;
    if (!o.no_video) {
        ffmpeg = render::find_ffmpeg();
        if (!ffmpeg)
            err << "note: ffmpeg is not on PATH, so no video is made (install the ffmpeg "
                   "package); the contact sheet and report are still written\n";
    }

    TraceWriter trace(trace_file);
    host::Runtime runtime(
        host::RuntimeOptions{1.0 / fps, parsed.script.seed.value_or(1), false, &registry});
    scenefile::install_content(*content, registry, runtime);
    render::FrameRenderer renderer(
        o.content, render::RenderOptions{.width = o.width, .height = o.height},
        [&runtime](const std::string& line) { runtime.log().error("error: " + line); });
    tracking::RuntimeFeed feed(runtime, *tracker);
    render::VideoEncoder video;
    std::string problem;
    if (ffmpeg && !video.start(*ffmpeg, mp4, o.width, o.height, fps, problem)) {
        err << "error: " << problem << '\n';
        return kExitFailed;
    }

    FoundWatch watch(content->target_names());
    ContactSheet sheet;
    ThumbnailSet thumbnails;       // the report page's pictures at its marks
    std::ostringstream narration;  // the player's lines of taps and scene switches
    ProgressBar progress(err, total, ::isatty(STDERR_FILENO) == 1 && !o.quiet);
    cv::Mat rgb;
    // Before the frame at `time` runs: its camera picture and its statuses.
    const auto prepare = [&](double time) {
        std::string why;
        if (camera->advance_to(time, why)) {
            if (!why.empty()) runtime.log().error("error: " + o.video.string() + ": " + why);
            feed.submit(camera->picture(), camera->frame_time());
            if (!camera->picture().empty()) {
                cv::cvtColor(camera->picture(), rgb, cv::COLOR_BGR2RGB);
                renderer.set_camera_image(rgb.cols, rgb.rows,
                                          {rgb.data, rgb.total() * rgb.elemSize()});
            }
        }
        const std::uint64_t next = runtime.clock().frame() + (runtime.scenes().active() ? 1 : 0);
        for (std::string& change : watch.changes(runtime.ar())) {
            sheet.offer(next, change);
            trace.event(std::move(change));
        }
    };
    render::Picture picture{o.width, o.height, {}};
    bool write_failed = false;
    std::uint64_t drawn = 0;
    std::size_t narrated = 0;
    runtime.set_draw([&] {
        const std::uint64_t frame = runtime.clock().frame();
        const std::string said = narration.str();
        if (said.size() > narrated) {
            // "[frame N T s] click Canvas/Menu/Settings" → "click Canvas/Menu/Settings"
            std::string line = said.substr(narrated);
            narrated = said.size();
            while (!line.empty() && line.back() == '\n')
                line.pop_back();
            line = line.substr(line.rfind('\n') + 1);
            if (const auto close = line.find("] "); close != std::string::npos)
                line = line.substr(close + 2);
            sheet.offer(frame, line);
        }
        renderer.draw(runtime.scenes().active(), frame, runtime.clock().time());
        renderer.read_pixels(picture.rgba);
        sheet.frame_drawn(frame, runtime.clock().unscaled_time(), o.width, o.height, picture.rgba);
        thumbnails.frame_drawn(frame, trace.last_marks(), o.width, o.height, picture.rgba);
        if (!write_failed && ffmpeg && !video.write_frame(picture.rgba, problem))
            write_failed = true;
        progress.update(++drawn,
                        fmt::format("{:6.2f} s  found: {:<40.40}", runtime.clock().unscaled_time(),
                                    watch.found().empty() ? "-" : watch.found()));
        prepare(runtime.clock().unscaled_time() + runtime.clock().fixed_step());
    });
    sheet.offer(0, "start");
    prepare(0.0);
    SessionPlayer player(runtime, registry, parsed.script, o.script.string(), err, &trace,
                         &narration);
    SessionPlayer::Result result = player.run();
    runtime.set_draw({});
    player.end(result);
    if (!result.started) {
        err << "error: the first scene of " << o.content.string() << " did not load\n";
        return kExitFailed;
    }
    bool ok = !write_failed;
    if (write_failed) err << "error: " << problem << '\n';
    if (ok && ffmpeg && !video.finish(problem)) {
        err << "error: " << problem << '\n';
        ok = false;
    }
    if (!trace.finish(problem)) {
        err << "error: " << problem << '\n';
        return kExitFailed;
    }
    if (!sheet.write(sheet_png, problem)) {
        err << "error: " << problem << '\n';
        ok = false;
    }
    if (!write_report(trace_file, page, o.script.string(), problem, thumbnails.chosen())) {
        err << "error: " << problem << '\n';
        ok = false;
    }
    out << fmt::format("ok: {} frames from {} ({} clip frames), {} errors logged\n", drawn,
                       o.video.string(), camera->index() + 1, result.errors);
    if (ffmpeg && ok) out << "  video:         " << mp4.string() << '\n';
    out << "  contact sheet: " << sheet_png.string() << " (" << sheet.size() << " moments)\n";
    out << "  report page:   " << page.string() << '\n';
    out << "  trace:         " << trace_file.string() << '\n';
    return ok && result.failures == 0 && result.refused_inputs == 0 ? kExitOk : kExitFailed;
}

Command add_demo_command(CLI::App& cli, const host::TypeRegistry& registry) {
    struct Flags {
        PipelineOptions options;
        std::string content, script, video, out;
    };
    auto f = std::make_shared<Flags>();
    CLI::App* demo = cli.add_subcommand(
        "demo",
        "Run content on a recorded camera clip through tracker and renderer: MP4, "
        "contact sheet and report page");
    demo->add_option("content", f->content, "Content folder (with build.json)")->required();
    demo->add_option("--script", f->script, "Session script of the taps")->required();
    demo->add_option("--video", f->video, "The camera clip")->required()->type_name("FILE");
    demo->add_option("--out", f->out, "Folder for demo.mp4, demo-contact.png, demo.html")
        ->required();
    add_size_flag(*demo, f->options.width, f->options.height, "Picture size, default 360x640");
    demo->add_flag("--quiet", f->options.quiet, "Do not show the progress bar");
    demo->add_flag("--no-video", f->options.no_video, "Do not write the MP4");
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
