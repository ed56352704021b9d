/*
 * Follows target pictures through a clip or a folder of frames and reports where each was seen.
 * The parser fills a TrackOptions; run_track then claims the --show file, loads the target models
 * and lets a TrackRun pull frames from the source one at a time through the tracker. Results go to
 * the JSON lines, the tallies and the drawn video. Models, results and tallies are parallel lists,
 * matched by index. Failures travel as TrackingError up to run_track, which turns them into an
 * exit code.
 */
#include "app/cli/track_command.hpp"

#include <unistd.h>

#include <fmt/format.h>
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>

#include <opencv2/imgproc.hpp>

#include "app/cli/command.hpp"
#include "app/cli/handed_on.hpp"
#include "app/run/progress_bar.hpp"
#include "output/output_rule.hpp"
#include "render/video_encoder.hpp"
#include "scenefile/build_file.hpp"
#include "scenefile/diagnostics.hpp"
#include "scenefile/json_text.hpp"
#include "tracking/error.hpp"
#include "tracking/feature_cache.hpp"
#include "tracking/frame_bounds.hpp"
#include "tracking/frame_source.hpp"
#include "tracking/tracker.hpp"

namespace app {

// Splits at the first '=', so the name cannot hold one but the path can. "card=a:b.png:0.1" gives
// the name card, the image a:b.png and the width 0.1; "card=a:b.png" keeps its whole path, since
// "b.png" is no number, and the default width.
TargetFlag parse_target_flag(const std::string& text) {
    const auto eq = text.find('=');
    if (eq == std::string::npos || eq == 0)
        throw CLI::ValidationError("--target", "expected NAME=IMAGE[:WIDTH_M], found \"" +
                                                   scenefile::printable(text) + "\"");
    TargetFlag t;
    t.name = text.substr(0, eq);
    // Every JSON line carries the name, and JSON holds UTF-8 only.
    if (scenefile::find_invalid_utf8(t.name) != std::string::npos)
        throw CLI::ValidationError("--target", "expected a target name in UTF-8, found \"" +
                                                   scenefile::printable(t.name) + "\"");
    std::string image = text.substr(eq + 1);
    // The width follows the last ':' when that part is a number; a path may
    // hold colons of its own.
    if (const auto colon = image.rfind(':'); colon != std::string::npos) {
        const std::string width = image.substr(colon + 1);
        char* end = nullptr;
        const float w = std::strtof(width.c_str(), &end);
        // strtof must have used up the whole part: "0.1m" stops at the m and so stays in the path,
        // as does a bare ':' at the end.
        const bool numeric = !width.empty() && end == width.c_str() + width.size();
        if (numeric) {
            // Written as !(w > 0) so that NaN, which strtof reads from "nan", is refused along
            // with zero and negatives; 100 itself passes.
            if (!(w > 0.0f) || !std::isfinite(w) || w > 100.0f)
                throw CLI::ValidationError("--target",
                                           "expected a width in metres, 0 to 100, found " + width);
            t.width_m = w;
            image.resize(colon);
        }
    }
    // Reached by "card=" and also by "card=:0.2", where cutting at colon 0 leaves nothing.
    if (image.empty())
        throw CLI::ValidationError(
            "--target", "expected an image file after \"" + scenefile::printable(t.name) + "=\"");
    t.image = image;
    return t;
}

// The callbacks keep a reference to `o`, so it must stay alive for as long as the parser may run
// them.
CLI::App* add_track_command(CLI::App& cli, TrackOptions& o) {
    CLI::App* track = cli.add_subcommand("track", handed_on_summary("track"));
    track
        ->add_option_function<std::string>(
            "content", [&o](const std::string& s) { o.content = s; },
            "Content folder whose build.json lists the targets")
        ->type_name("DIR");
    // One value per --target: an option that fills a vector would otherwise go on taking words,
    // and a content folder after it would be read as another target.
    track
        ->add_option_function<std::vector<std::string>>(
            "--target",
            [&o](const std::vector<std::string>& all) {
                for (const auto& s : all)
                    o.targets.push_back(parse_target_flag(s));
            },
            "A target image, with its printed width in metres (default 0.21)")
        ->type_name("NAME=IMAGE[:WIDTH_M]")
        ->allow_extra_args(false);
    CLI::Option* video = track->add_option_function<std::string>(
        "--video", [&o](const std::string& s) { o.video = s; }, "Video file to read");
    CLI::Option* images = track->add_option_function<std::string>(
        "--images", [&o](const std::string& s) { o.images = s; },
        "Folder of frames, read in name order (frame_2 before frame_10)");
    video->type_name("FILE")->excludes(images);
    images->type_name("DIR")->excludes(video);
    track
        ->add_option_function<std::string>(
            "--calibration", [&o](const std::string& s) { o.calibration = s; },
            "Camera calibration (OpenCV YAML/XML with camera_matrix); default a 60 degree view")
        ->type_name("FILE");
    track
        ->add_option_function<std::string>(
            "--show", [&o](const std::string& s) { o.show = s; },
            "Write the frames with the targets' quads drawn to this video")
        ->type_name("OUT.mp4");
    // Set before any flag is parsed, so --cache replaces it and --no-cache empties it. Without a
    // default folder it stays empty, which means no cache.
    if (const auto cache = tracking::FeatureCache::user_default()) o.cache = cache->dir();
    track
        ->add_option_function<std::string>(
            "--cache", [&o](const std::string& s) { o.cache = s; },
            "Folder for the target feature cache (default ~/.cache/arprint/targets)")
        ->type_name("DIR");
    track->add_flag_callback(
        "--no-cache", [&o] { o.cache.reset(); }, "Extract every target's features afresh");
    track->add_flag("--json", o.json, "One JSON object per line, per target and frame");
    // excludes refuses both inputs at once; this refuses neither. TrackRun relies on it, since it
    // dereferences o.images whenever o.video is empty.
    track->callback([video, images] {
        if (video->count() == 0 && images->count() == 0)
            throw CLI::RequiredError("--video FILE or --images DIR");
    });
    return track;
}

namespace {

using tracking::TargetResult;
using tracking::TargetState;

// `v` to `decimals` places; dividing by a power of ten yields the double
// that prints as the short decimal.
double rounded(double v, int decimals) {
    const double scale = std::pow(10.0, decimals);
    // For 12.3456 and 2 places, 1234.56 rounds to 1235, and 1235 / 100 gives 12.35.
    return std::round(v * scale) / scale;
}

// Every line has the same five keys in the same order, with null where there is nothing to tell.
// State and location are separate: a target located in this frame but not in state Found gives
// "lost" with corners.
nlohmann::ordered_json line_of(int frame, const std::string& name, const TargetResult& r) {
    nlohmann::ordered_json j{{"frame", frame},
                             {"target", name},
                             {"state", r.state == TargetState::Found ? "found" : "lost"},
                             {"corners", nullptr},
                             {"pose", nullptr}};
    if (!r.located) return j;
    j["corners"] = nlohmann::ordered_json::array();
    for (const auto& c : r.corners)
        j["corners"].push_back({rounded(c.x, 2), rounded(c.y, 2)});
    if (r.pose) {
        // nlohmann reads a list of pairs that each begin with a string as an object, so this
        // becomes {"rotation": [x, y, z], "translation": [x, y, z]}.
        j["pose"] = {{"rotation",
                      {rounded(r.pose->rvec[0], 5), rounded(r.pose->rvec[1], 5),
                       rounded(r.pose->rvec[2], 5)}},
                     {"translation",
                      {rounded(r.pose->tvec[0], 5), rounded(r.pose->tvec[1], 5),
                       rounded(r.pose->tvec[2], 5)}}};
    }
    return j;
}

// "900 frames", or "363 frames of the 900 the clip claims" for a clip that
// ends short: every frame read counts, decoded or not (each one that was
// not has had its warning).
std::string frames_read(const tracking::FrameSource& source) {
    // A count of 0 or below never exceeds what was delivered, so such a source gets the plain
    // form.
    if (source.count() > source.delivered())
        return fmt::format("{} frames of the {} the clip claims", source.delivered(),
                           source.count());
    return fmt::format("{} frames", source.delivered());
}

// Running totals for one target, fed one result per frame in frame order. founds and losts count
// changes of state, not frames: lost, found, found, lost, found over frames 0 to 4 gives founds 2,
// losts 1 and first_found 1.
struct Tally {
    int located = 0;
    int founds = 0;
    int losts = 0;
    int first_found = -1;
    bool found = false;

    // Counts the target's result in frame `k`.
    void count(const TargetResult& r, int k) {
        // Counted whatever the state, so it need not match the frames in state Found.
        located += r.located;
        const bool now = r.state == TargetState::Found;
        if (now && !found) ++founds, first_found = first_found < 0 ? k : first_found;
        // `found` starts out false, so a target that is never found has no losses either.
        if (!now && found) ++losts;
        found = now;
    }
};

// "  NAME: located in N frames, found N times (first in frame K), lost N times"
void print_tally(const std::string& name, const Tally& s, std::ostream& out) {
    out << "  " << scenefile::printable(name) << ": located in " << s.located << " frames, found "
        << s.founds << (s.founds == 1 ? " time" : " times");
    // -1 marks a target that was never found; 0 is a real frame.
    if (s.first_found >= 0) out << " (first in frame " << s.first_found << ")";
    out << ", lost " << s.losts << (s.losts == 1 ? " time" : " times") << '\n';
}

void draw(cv::Mat& frame, const std::string& name, const TargetResult& r) {
    if (!r.located) return;
    std::vector<cv::Point> poly;
    for (const auto& c : r.corners)
        poly.emplace_back(cvRound(c.x), cvRound(c.y));
    // OpenCV's colours here are in BGR order: green for Found, amber for a target located while in
    // another state.
    const cv::Scalar colour =
        r.state == TargetState::Found ? cv::Scalar(60, 220, 60) : cv::Scalar(0, 200, 255);
    cv::polylines(frame, poly, true, colour, 2, cv::LINE_AA);
    cv::circle(frame, poly[0], 5, colour, cv::FILLED);  // the picture's top-left
    cv::putText(frame, name, poly[0] + cv::Point(6, -6), cv::FONT_HERSHEY_SIMPLEX, 0.6, colour, 2);
}

// The --show video through the MP4 encoder: every frame with its targets'
// quads, at the first frame's size. Claimed against the run's inputs (the
// clip or frames folder, the calibration, the content, the target pictures)
// before any work, so that it can never replace one of them.
class ShowVideo {
public:
    // Dereferences o.show, so it may be built only when --show was given. The inputs are added to
    // the rule first, because the claim is judged against them.
    explicit ShowVideo(const TrackOptions& o) : path_(*o.show) {
        output::OutputRule rule;
        if (o.video) rule.add_input(*o.video, "the --video clip");
        if (o.images) rule.add_input_folder(*o.images, "the --images folder");
        if (o.calibration) rule.add_input(*o.calibration, "the --calibration file");
        if (o.content) rule.add_input_folder(*o.content, "the content folder");
        for (const TargetFlag& t : o.targets)
            rule.add_input(t.image, "the picture of target \"" + t.name + "\"");
        std::string problem = rule.claim_file(path_, "--show");
        const auto ffmpeg = render::find_ffmpeg();
        // A refused path is reported ahead of a missing ffmpeg. Past the throw below, `ffmpeg` is
        // known to hold a path.
        if (problem.empty() && !ffmpeg)
            problem =
                "expected ffmpeg on PATH to write the video, found none (install the "
                "ffmpeg package)";
        if (!problem.empty())
            throw tracking::TrackingError("--show " + path_.string() + ": " + problem);
        ffmpeg_ = *ffmpeg;
    }
    // The first frame's size, once one was written.
    cv::Size size() const { return size_; }
    // The first frame starts the video at the clip's rate, to the nearest whole.
    void write(const cv::Mat& bgr, double fps) {
        std::string problem;
        // An empty size_ also means that the encoder has not started: the picture size is known
        // only once a frame arrives. Later frames must come in that same size, which show_frame
        // sees to.
        if (size_.empty()) {
            size_ = bgr.size();
            // A clip at 29.97 frames a second is written at 30, one at 23.976 at 24.
            const int rate = static_cast<int>(std::lround(fps));
            if (!encoder_.start(ffmpeg_, path_, size_.width, size_.height, rate, problem))
                throw tracking::TrackingError(problem);
        }
        cv::cvtColor(bgr, rgba_, cv::COLOR_BGR2RGBA);
        // The byte count of the whole picture: 640 x 480 pixels of 4 bytes make 1228800. This
        // needs rows without gaps, which a matrix allocated by cvtColor has.
        if (!encoder_.write_frame({rgba_.data, rgba_.total() * rgba_.elemSize()}, problem))
            throw tracking::TrackingError(problem);
    }
    // Puts the video in place; nothing is left when no frame was written.
    void finish() {
        std::string problem;
        if (!size_.empty() && !encoder_.finish(problem)) throw tracking::TrackingError(problem);
    }

private:
    std::filesystem::path path_, ffmpeg_;
    render::VideoEncoder encoder_;
    cv::Size size_;
    cv::Mat rgba_;
};

// The frame with its quads drawn into `show`, scaled to its first frame's
// size with one warning (counted in `scaled`).
void show_frame(ShowVideo& show, const cv::Mat& frame, double fps, const tracking::Tracker& tracker,
                const tracking::FrameResult& r, int k, int& scaled, const std::string& name,
                std::ostream& err) {
    // Copying a cv::Mat shares its pixels, so without clone the quads would be drawn into the
    // caller's frame.
    cv::Mat drawn = frame.clone();
    for (std::size_t t = 0; t < tracker.models().size(); ++t)
        draw(drawn, tracker.models()[t].name, r.targets[t]);
    // Before the first write the frame is its own measure and needs no scaling. The quads are
    // already drawn by then, so they scale along with the picture.
    const cv::Size size = show.size().empty() ? drawn.size() : show.size();
    // `scaled` goes up for each scaled frame, and only the step from 0 prints the warning.
    if (tracking::fit_to_size(drawn, size) && !scaled++)
        err << "warning: frame " << k << ": " << frame.cols << "x" << frame.rows
            << " frames are scaled to the first frame's " << size.width << "x" << size.height
            << " in " << name << '\n';
    show.write(drawn, fps);
}

// The targets of the content's build and of the flags, each name once.
std::vector<tracking::TargetModel> load_targets(const TrackOptions& o,
                                                const tracking::TrackerSettings& settings,
                                                std::ostream& err, bool& usage) {
    // The build's targets come first, then those of the flags; this order is kept in the models,
    // the JSON lines and the summary. `usage` is set just before a throw that the command line is
    // to blame for, so that run_track can pick the exit code.
    std::vector<TargetFlag> all;
    if (o.content) {
        scenefile::Diagnostics diags;
        const scenefile::ContentRoot root(*o.content);
        const auto build = scenefile::read_build(root, diags);
        // Printed even when the build is usable, so its warnings are not lost.
        if (!diags.empty()) err << diags.to_string();
        if (!build) throw tracking::TrackingError(o.content->string() + ": no usable build.json");
        for (const auto& t : build->targets) {
            const auto resolved = root.resolve(t.image);
            if (!resolved.path)
                throw tracking::TrackingError(
                    o.content->string() + ": target \"" + scenefile::printable(t.name) +
                    "\" image " + scenefile::printable(t.image) + ": " + resolved.refusal);
            all.push_back({t.name, *resolved.path, t.width});
        }
    }
    all.insert(all.end(), o.targets.begin(), o.targets.end());
    std::map<std::string, int> seen;
    for (const auto& t : all)
        if (++seen[t.name] == 2) {
            usage = true;
            throw tracking::TrackingError("target \"" + scenefile::printable(t.name) +
                                          "\" is given twice");
        }
    if (all.empty()) {
        usage = true;
        throw tracking::TrackingError(
            "no targets: give a content folder with targets in its build.json, or --target "
            "NAME=IMAGE");
    }
    std::vector<tracking::TargetModel> models;
    const tracking::FeatureCache::Notice notice = [&err](const std::string& line) {
        err << "warning: " << line << '\n';
    };
    // The settings must be those the tracker is built with, since the models are made for it;
    // run_track passes one object to both.
    for (const auto& t : all)
        models.push_back(o.cache ? tracking::FeatureCache(*o.cache, notice)
                                       .load(t.name, t.image, t.width_m, settings)
                                 : tracking::load_target(t.name, t.image, t.width_m, settings));
    return models;
}

}  // namespace

namespace {

// One run of the tracker over the input, frame by frame: the JSON lines,
// the warnings above the progress bar, the --show video and the tallies.
class TrackRun {
public:
    TrackRun(const TrackOptions& o, std::vector<tracking::TargetModel> models,
             const tracking::TrackerSettings& settings, std::ostream& out, std::ostream& err)
        : o_(o),
          out_(out),
          err_(err),
          camera_(o.calibration ? tracking::Camera::from_file(*o.calibration)
                                : tracking::Camera::from_fov()),
          source_(o.video ? tracking::FrameSource::open_video(*o.video)
                          : tracking::FrameSource::open_images(*o.images)),
          tracker_(std::move(models), settings, camera_),
          tally_(tracker_.models().size()),
          total_(static_cast<std::uint64_t>(std::max(source_.count(), 0))),
          progress_(err, total_, !o.json && ::isatty(STDERR_FILENO) == 1) {}

    // Every frame the input holds; throws when it held none that could be read.
    void track_all(ShowVideo* show) {
        // `k` is the index of the current frame and, after the loop, the number of frames read. A
        // frame with a problem is still tracked and counted, so indices stay in step with the
        // input.
        cv::Mat frame;
        std::string problem;
        int k = 0;
        for (; source_.next(frame, problem); ++k) {
            // Above the progress bar, which keeps the last line.
            if (!problem.empty())
                progress_.print_above(fmt::format("warning: frame {}: {}\n", k, problem));
            track_frame(frame, k, show);
            // Without a total the bar's label is just "frames".
            progress_.update(static_cast<std::uint64_t>(k) + 1,
                             total_ > 0 ? fmt::format("frame {} of {}", k + 1, total_) : "frames");
        }
        progress_.finish();
        // A message left when next returned false belongs to no tracked frame. The bar is finished
        // by now, so it goes straight to err_.
        if (!problem.empty()) err_ << "warning: frame " << k << ": " << problem << '\n';
        const std::string input = (o_.video ? *o_.video : *o_.images).string();
        // Two different failures: an input that gave nothing, and one that gave, say, 3 frames of
        // which none decoded (k is 3, decoded() is 0).
        if (k == 0) throw tracking::TrackingError(input + ": holds no frames");
        if (source_.decoded() == 0)
            throw tracking::TrackingError(input + ": no frame could be read");
    }

    void print_summary() const {
        const auto& models = tracker_.models();
        out_ << frames_read(source_) << ", " << models.size()
             << (models.size() == 1 ? " target" : " targets") << '\n';
        for (std::size_t t = 0; t < models.size(); ++t)
            print_tally(models[t].name, tally_[t], out_);
    }

private:
    void track_frame(const cv::Mat& frame, int k, ShowVideo* show) {
        // Checks the camera against the first decoded frame only. If the next frame fails to
        // decode, decoded() is still 1, and the test for an empty frame keeps the check from
        // running on it.
        if (source_.decoded() == 1 && !frame.empty()) camera_.check_frame(frame.size());
        // An empty frame goes through the tracker as well, with the same time step, so every frame
        // yields a result, a JSON line and a tally entry for each target.
        const tracking::FrameResult& r = tracker_.process(frame, 1.0 / source_.fps());
        if (!r.error.empty() && !frame.empty())  // an empty one's reason is the source's
            progress_.print_above(fmt::format("warning: frame {}: {}\n", k, r.error));
        const auto& models = tracker_.models();
        for (std::size_t t = 0; t < models.size(); ++t) {
            if (o_.json) out_ << line_of(k, models[t].name, r.targets[t]).dump() << '\n';
            tally_[t].count(r.targets[t], k);
        }
        // Whole frames reach a reader as they are tracked, and a run stopped
        // early leaves no line cut short.
        if (o_.json) out_.flush();
        // Only decoded three-channel frames reach the video, since draw and write treat the
        // picture as BGR.
        if (show && !frame.empty() && frame.channels() == 3)
            show_frame(*show, frame, source_.fps(), tracker_, r, k, show_scaled_, o_.show->string(),
                       err_);
    }

    // Members are built in the order declared here: tracker_ takes camera_, tally_ is sized from
    // tracker_, total_ comes from source_, and progress_ needs total_. Moving one above what it
    // reads would use an unbuilt member. The references must outlive the run.
    const TrackOptions& o_;
    std::ostream& out_;
    std::ostream& err_;
    const tracking::Camera camera_;
    tracking::FrameSource source_;
    tracking::Tracker tracker_;
    std::vector<Tally> tally_;
    std::uint64_t total_;
    ProgressBar progress_;
    int show_scaled_ = 0;
};

}  // namespace

// The --show path is claimed before targets are loaded, so a refused path costs no feature
// extraction. finish runs only after all frames went through; a TrackingError on the way skips it
// and the summary. Other exceptions pass to the caller.
int run_track(const TrackOptions& o, std::ostream& out, std::ostream& err) {
    const tracking::TrackerSettings settings;
    bool usage = false;
    try {
        std::unique_ptr<ShowVideo> show;
        if (o.show) show = std::make_unique<ShowVideo>(o);
        TrackRun run(o, load_targets(o, settings, err, usage), settings, out, err);
        run.track_all(show.get());
        if (show) show->finish();
        // With --json the output holds JSON lines only, so the summary is left out.
        if (!o.json) run.print_summary();
        return kExitOk;
    } catch (const tracking::TrackingError& e) {
        err << "error: " << e.what() << '\n';
        return usage ? kExitUsage : kExitFailed;
    }
}

// The parser's callbacks refer to *options, and after the return only the command's function owns
// it. The command must therefore be kept until parsing is over.
Command add_track_command(CLI::App& cli) {
    auto options = std::make_shared<TrackOptions>();
    CLI::App* track = add_track_command(cli, *options);
    return {track, [options](std::ostream& out, std::ostream& err) {
                return run_track(*options, out, err);
            }};
}

}  // namespace app
