/*
 * Plays content headless under a session script against a recorded camera clip and leaves an MP4,
 * a contact sheet, a trace and a report page. Script and content are checked first, then camera,
 * tracker and GL context are made, and the session player drives the runtime. The runtime's draw
 * callback is the centre: it draws and records the current frame, then gives the next one its
 * camera picture and target statuses. The trace must be finished before the report page is built
 * from it.
 */
#include "app/pipeline.hpp"

#include <unistd.h>

#include <fmt/format.h>
#include <memory>
#include <sstream>

#include "app/clip_camera.hpp"
#include "app/commands.hpp"
#include "app/contact_sheet.hpp"
#include "app/report.hpp"
#include "app/report_thumbnails.hpp"
#include "app/session_player.hpp"
#include "app/session_script.hpp"
#include "app/trace_writer.hpp"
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

// The run's content and script, read and checked as `play` does; null
// after printing why when either is unusable.
struct Inputs {
    ScriptParse parsed;
    std::unique_ptr<scenefile::Content> content;
};

// The content is read before the script is validated, since its target names are needed for that.
// Script errors end the check first, and the content's problems are then not printed.
bool read_inputs(const PipelineOptions& o, const host::TypeRegistry& registry, Inputs& in,
                 std::ostream& err) {
    const std::string script_name = o.script.string();
    const scenefile::FileText text = scenefile::read_text_file(o.script);
    if (!text.text) {
        err << script_name << ": expected a readable session script, found " << text.refusal
            << '\n';
        return false;
    }
    in.parsed = parse_session_script(*text.text);
    scenefile::Diagnostics diags;
    in.content = scenefile::read_content(o.content, diags);
    std::vector<ScriptError> errors = in.parsed.errors;
    if (errors.empty()) {
        const std::vector<std::string> targets =
            in.content ? in.content->target_names() : std::vector<std::string>{};
        // Null stands for content that could not be read, which is not the same as an empty list
        // from a build without targets.
        errors = validate_script(in.parsed.script, registry, in.content ? &targets : nullptr);
    }
    for (const ScriptError& e : errors)
        err << script_name << ":" << e.line << ": " << e.message << '\n';
    if (!errors.empty()) return false;
    if (in.content) scenefile::check_content(*in.content, registry, diags);
    if (diags.errors() > 0)
        err << scenefile::format_content_report(in.content.get(), o.content, diags);
    return diags.errors() == 0 && in.content != nullptr;
}

// Every target of the build, from the user's feature cache when there is one.
std::vector<tracking::TargetModel> load_models(const scenefile::Content& content) {
    // The same defaults that run_pipeline gives the Tracker; a change to one has to be made to the
    // other.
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

cv::Size clip_size(const std::filesystem::path& video) {
    cv::VideoCapture probe(video.string());
    return {static_cast<int>(probe.get(cv::CAP_PROP_FRAME_WIDTH)),
            static_cast<int>(probe.get(cv::CAP_PROP_FRAME_HEIGHT))};
}

// "[######........]  40%  12.0 s of 30.0 s  found: Target_A" on one line.
class Progress {
public:
    Progress(std::ostream& err, std::uint64_t total, bool shown)
        : err_(err), total_(total), shown_(shown) {}
    void update(std::uint64_t done, double time, const std::string& found) {
        if (!shown_ || total_ == 0) return;
        const auto percent = static_cast<int>(done * 100 / total_);
        // One write per whole percent: of 900 frames, 9 to 17 all give 1, so only the first is
        // drawn. The last frame gets through regardless, as it also ends the line.
        if (percent == last_ && done != total_) return;
        last_ = percent;
        const int filled = percent * 30 / 100;
        // The carriage return redraws the line in place, and names are padded and cut to 40
        // characters so a short list wipes out a longer one.
        err_ << fmt::format("\r[{}{}] {:3d}%  {:6.2f} s  found: {:<40.40}",
                            std::string(static_cast<std::size_t>(filled), '#'),
                            std::string(static_cast<std::size_t>(30 - filled), '.'), percent, time,
                            found.empty() ? "-" : found)
             << std::flush;
        if (done == total_) err_ << '\n';
    }

private:
    std::ostream& err_;
    std::uint64_t total_;
    bool shown_;
    int last_ = -1;
};

// The runtime's view of which targets are in view, to name the changes in
// the trace, on the contact sheet and in the progress line.
class FoundWatch {
public:
    // names_ is declared first, so it is filled when in_view_ takes its size. Targets start as out
    // of view, so one seen at the first call counts as found.
    explicit FoundWatch(std::vector<std::string> names)
        : names_(std::move(names)), in_view_(names_.size(), false) {}
    // The changes since the last call, as "found NAME" / "lost NAME".
    std::vector<std::string> changes(const host::ArSession& ar) {
        std::vector<std::string> out;
        for (std::size_t i = 0; i < names_.size(); ++i) {
            // Compared with the state kept from the last call, then replacing it, so a target lost
            // and found again between two calls goes unnoticed.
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
    Inputs in;
    if (!read_inputs(o, registry, in, err)) return kExitFailed;
    const int fps = in.parsed.script.fps.value_or(30);
    const std::uint64_t total = frames_to_run(in.parsed.script, fps);
    if (total > kMaxRunFrames) {
        err << o.script.string() << ": expected a run of at most " << kMaxRunFrames
            << " frames, found " << total << '\n';
        return kExitFailed;
    }
    std::error_code ec;
    std::filesystem::create_directories(o.out, ec);
    if (ec) {
        err << "error: --out " << o.out.string() << ": " << ec.message() << '\n';
        return kExitFailed;
    }
    const auto mp4 = o.out / "demo.mp4", sheet_png = o.out / "demo-contact.png",
               trace_file = o.out / "demo.trace.jsonl", page = o.out / "demo.html";

    // Declared ahead of the renderer and the feed, so they are destroyed after them: the GL
    // context must still exist when the renderer goes.
    std::unique_ptr<tracking::Tracker> tracker;
    std::unique_ptr<ClipCamera> camera;
    std::unique_ptr<render::GlContext> context;
    try {
        camera = std::make_unique<ClipCamera>(tracking::FrameSource::open_video(o.video));
        tracker = std::make_unique<tracking::Tracker>(load_models(*in.content),
                                                      tracking::TrackerSettings{},
                                                      camera_matching_renderer(clip_size(o.video)));
        context = std::make_unique<render::GlContext>();
    } catch (const std::exception& e) {
        err << "error: " << e.what() << '\n';
        return kExitFailed;
    }
    std::optional<std::filesystem::path> ffmpeg;
    if (!o.no_video) {
        // From here on an empty `ffmpeg` stands for no video, by --no-video or because none was
        // found. The latter is a note and does not change the exit code.
        ffmpeg = render::find_ffmpeg();
        if (!ffmpeg)
            err << "note: ffmpeg is not on PATH, so no video is made (install the ffmpeg "
                   "package); the contact sheet and report are still written\n";
    }

    TraceWriter trace(trace_file);
    host::Runtime runtime(
        host::RuntimeOptions{1.0 / fps, in.parsed.script.seed.value_or(1), false, &registry});
    scenefile::install_content(*in.content, registry, runtime);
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

    FoundWatch watch(in.content->target_names());
    ContactSheet sheet;
    ThumbnailSet thumbnails;       // the report page's pictures at its marks
    std::ostringstream narration;  // the player's lines of taps and scene switches
    // The bar is for a terminal only; redirected to a file, its carriage returns would pile up as
    // text.
    Progress progress(err, total, ::isatty(STDERR_FILENO) == 1 && !o.quiet);
    cv::Mat rgb;
    // Before the frame at `time` runs: its camera picture and its statuses.
    const auto prepare = [&](double time) {
        std::string why;
        // True only when the clip has moved on. With a 15 fps clip and a 30 fps run, the frame at
        // 1/30 s gives floor(0.5) = 0, still the first picture; at 2/30 s it gives 1, the second.
        if (camera->advance_to(time, why)) {
            if (!why.empty()) runtime.log().error("error: " + o.video.string() + ": " + why);
            feed.submit(camera->picture(), camera->frame_time());
            // A picture that could not be decoded is empty and still went to the tracker above;
            // cvtColor would throw on it, so the renderer is not given a new one.
            if (!camera->picture().empty()) {
                cv::cvtColor(camera->picture(), rgb, cv::COLOR_BGR2RGB);
                renderer.set_camera_image(rgb.cols, rgb.rows,
                                          {rgb.data, rgb.total() * rgb.elemSize()});
            }
        }
        // The number of the frame about to run: called from the draw of frame 41, this gives 42.
        // With no scene active nothing is added.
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
            // The last line wins when several came in one frame: `click A` then `click B` labels
            // it `click B`. For a single line rfind finds nothing and npos + 1 wraps to 0, keeping
            // it whole.
            line = line.substr(line.rfind('\n') + 1);
            if (const auto close = line.find("] "); close != std::string::npos)
                line = line.substr(close + 2);
            sheet.offer(frame, line);
        }
        renderer.draw(runtime.scenes().active(), frame, runtime.clock().time());
        renderer.read_pixels(picture.rgba);
        sheet.frame_drawn(frame, runtime.clock().unscaled_time(), o.width, o.height, picture.rgba);
        thumbnails.frame_drawn(frame, trace.last_marks(), o.width, o.height, picture.rgba);
        // After the first failed write no more are tried, which keeps its message in `problem`
        // until the run ends, while the sheet and the trace go on.
        if (!write_failed && ffmpeg && !video.write_frame(picture.rgba, problem))
            write_failed = true;
        progress.update(++drawn, runtime.clock().unscaled_time(), watch.found());
        // Last in the callback, because it replaces the camera picture just drawn. At 30 fps the
        // frame at 1.0 s prepares the one at about 1.033 s.
        prepare(runtime.clock().unscaled_time() + runtime.clock().fixed_step());
    });
    sheet.offer(0, "start");
    // No draw comes before the first frame, so its picture and statuses are set up by hand.
    prepare(0.0);
    SessionPlayer player(runtime, registry, in.parsed.script, o.script.string(), err, &trace,
                         &narration);
    const SessionPlayer::Result result = player.run();
    // The callback holds references to locals that are destroyed before the runtime, so it is
    // taken off once the run is over.
    runtime.set_draw({});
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
    // write_report is given this file, so a trace that cannot be finished ends the run here; a
    // failed video or sheet only clears `ok`, and the outputs after it are still tried.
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
    // index() starts at -1, so adding 1 gives the clip frames used: 300 when the last was 299, 0
    // when none was read.
    out << fmt::format("ok: {} frames from {} ({} clip frames), {} errors logged\n", drawn,
                       o.video.string(), camera->index() + 1, result.errors);
    if (ffmpeg && ok) out << "  video:         " << mp4.string() << '\n';
    out << "  contact sheet: " << sheet_png.string() << " (" << sheet.size() << " moments)\n";
    out << "  report page:   " << page.string() << '\n';
    out << "  trace:         " << trace_file.string() << '\n';
    // Logged errors are only counted in the summary above; failed expectations and refused inputs
    // give exit code 1 even when the files were all written.
    return ok && result.failures == 0 && result.refused_inputs == 0 ? kExitOk : kExitFailed;
}

}  // namespace app
