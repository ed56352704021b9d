/*
 * Renders a synthetic sequence to disk, runs a tracking command on it through the shell, and turns
 * the JSON lines it prints into counts and pose errors. The order is fixed: footage and truth
 * first, then the command, whose output lands in files of the same directory, then the scoring.
 * Truth is indexed by frame number and absent targets are told apart by line position, so the
 * number of lines is checked before anything is scored. The calibration file and the reference
 * pose share one focal length.
 */
#include "heldout_cases.hpp"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <stdexcept>

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <opencv2/calib3d.hpp>
#include <opencv2/imgcodecs.hpp>

#include "heldout_print.hpp"
#include "heldout_scenes.hpp"

namespace bench::heldout {

namespace {

namespace synth = tracking::synth;

// Goes into each --target and into true_translation's object points; the two must agree, or the
// translation errors would show the difference in scale.
constexpr double kWidthM = 0.2;  // the printed width every case gives

// The sequence's own camera: a 60 degree field of view across the frame's width.
double focal_px(cv::Size frame) {
    // Half the width over tan(30 degrees): 640 px gives 320 / 0.577, about 554 px.
    return (frame.width / 2.0) / std::tan(std::numbers::pi / 6.0);
}

// Single-quotes `s` for the shell. Nothing can be escaped inside single quotes, so an inner quote
// closes the string, adds \' and reopens it: it's becomes 'it'\''s'.
std::string quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// A calibration of the sequence's camera made at `at` (the same lens, in
// landscape or portrait): its focal length scales with the longer side.
void write_calibration(const std::filesystem::path& file, cv::Size frame, cv::Size at) {
    // Comparing the longer sides keeps the scale of a turned frame: for 640x480, a calibration at
    // 480x640 gives 1, one at 1280x960 gives 2.
    const double s = double(std::max(at.width, at.height)) / std::max(frame.width, frame.height);
    const double f = focal_px(frame) * s;
    const cv::Matx33d k(f, 0, at.width / 2.0, 0, f, at.height / 2.0, 0, 0, 1);
    cv::FileStorage fs(file.string(), cv::FileStorage::WRITE);
    fs << "image_width" << at.width << "image_height" << at.height;
    fs << "camera_matrix" << cv::Mat(k);
    fs << "distortion_coefficients" << cv::Mat::zeros(1, 5, CV_64F);
}

struct Truth {
    std::optional<tracking::Quad> quad;
    bool fully_visible = false;
};

// make_sequence's truth line for frame `i`.
nlohmann::json truth_line(int i, const synth::SynthFrame& f) {
    // Null stays when there is no truth; the first push_back turns it into an array.
    nlohmann::json line{{"frame", i}, {"corners", nullptr}, {"fully_visible", f.fully_visible}};
    if (f.truth)
        for (const auto& p : *f.truth)
            line["corners"].push_back({p.x, p.y});
    return line;
}

// Renders the frames into `dir` as the case's footage; the truth per frame.
std::vector<Truth> write_footage(const Case& c, const std::filesystem::path& dir) {
    // A target-free case still needs a picture to build the sequence, so it passes the first one;
    // run_case returns before scoring against it.
    cv::Mat picture = read_colour(pictures()[c.picture.value_or(0)].file);
    if (c.printed) picture = as_printed(picture, c.bent);
    synth::Look look;
    look.background = read_colour(backgrounds()[c.background].file);
    look.camera = true;
    look.width = c.width;
    const synth::Sequence seq(picture, c.condition, c.frames, c.footage.size, c.seed, look);
    const bool video = c.footage.encoding == Encoding::Video;
    const std::filesystem::path frames = dir / "frames";
    std::filesystem::create_directories(frames);
    std::vector<Truth> truth;
    std::ofstream truth_file(dir / "truth.jsonl");  // beside the command's lines, for --keep
    for (int i = 0; i < seq.size(); ++i) {
        const synth::SynthFrame f = seq.frame(i);
        // Video frames are written as PNG first, which leaves the H.264 step as the only lossy
        // one.
        const bool jpeg = c.footage.encoding == Encoding::Jpeg;
        const auto name = fmt::format("frame_{:04d}.{}", i, jpeg ? "jpg" : "png");
        cv::imwrite((frames / name).string(), f.image, {cv::IMWRITE_JPEG_QUALITY, 90});
        truth.push_back({f.truth, f.fully_visible});
        truth_file << truth_line(i, f).dump() << '\n';
    }
    if (video) {
        // The pattern %04d matches the names written above. yuv420p halves the colour planes both
        // ways, so libx264 needs an even width and height.
        const std::string cmd = fmt::format(
            "ffmpeg -loglevel error -y -framerate {} -i {} -c:v libx264 -crf {} -pix_fmt yuv420p "
            "{}",
            c.footage.fps, quoted((frames / "frame_%04d.png").string()), c.footage.crf,
            quoted((dir / "clip.mp4").string()));
        if (std::system(cmd.c_str()) != 0) throw std::runtime_error("ffmpeg failed: " + cmd);
        std::filesystem::remove_all(frames);
    }
    return truth;
}

// Also writes the calibration file when the footage asks for one. Targets are added in the order
// of pictures(), which score_absent relies on. The two output streams go to separate files, so
// messages cannot mix with the JSON lines.
std::string command_line(const Case& c, const std::filesystem::path& arprint,
                         const std::filesystem::path& dir, const std::filesystem::path& cache) {
    std::string cmd = quoted(arprint.string()) + " track --json --cache " + quoted(cache.string());
    for (std::size_t p = 0; p < pictures().size(); ++p)
        if (!c.picture || c.all_loaded || *c.picture == p)
            cmd += " --target " + quoted(fmt::format("{}={}:{}", pictures()[p].name,
                                                     pictures()[p].file.string(), kWidthM));
    if (c.footage.encoding == Encoding::Video)
        cmd += " --video " + quoted((dir / "clip.mp4").string());
    else
        cmd += " --images " + quoted((dir / "frames").string());
    if (!c.footage.calibration_size.empty()) {
        write_calibration(dir / "calibration.yaml", c.footage.size, c.footage.calibration_size);
        cmd += " --calibration " + quoted((dir / "calibration.yaml").string());
    }
    return cmd + " > " + quoted((dir / "track.jsonl").string()) + " 2> " +
           quoted((dir / "stderr.txt").string());
}

// The command's JSON lines, in order, from the file it wrote them to.
std::vector<nlohmann::json> run_command(const std::string& cmd, const std::filesystem::path& dir,
                                        int& status) {
    // The shell has finished when this returns, so the file is complete. A line that does not
    // parse becomes a discarded value instead of throwing, and still counts in the total run_case
    // checks.
    status = std::system(cmd.c_str());
    std::vector<nlohmann::json> lines;
    std::ifstream in(dir / "track.jsonl");
    for (std::string line; std::getline(in, line);)
        lines.push_back(nlohmann::json::parse(line, nullptr, false));
    return lines;
}

// Null, or a count other than four, gives nullopt, which score_frame treats as far off if the line
// says found.
std::optional<tracking::Quad> corners_of(const nlohmann::json& line) {
    const auto& c = line["corners"];
    if (!c.is_array() || c.size() != 4) return std::nullopt;
    tracking::Quad q;
    for (std::size_t k = 0; k < 4; ++k)
        q[k] = {c[k][0].get<float>(), c[k][1].get<float>()};
    return q;
}

// The pose the truth's corners give with the sequence's own camera.
cv::Vec3d true_translation(const tracking::Quad& q, cv::Size frame, cv::Size picture) {
    const double f = focal_px(frame);
    const cv::Matx33d k(f, 0, frame.width / 2.0, 0, f, frame.height / 2.0, 0, 0, 1);
    // The height follows the picture's proportions: 400x300 px gives half sides of 0.1 and 0.075.
    const float hw = float(kWidthM / 2), hh = float(kWidthM / 2 * picture.height / picture.width);
    const std::vector<cv::Point3f> object{{-hw, -hh, 0}, {hw, -hh, 0}, {hw, hh, 0}, {-hw, hh, 0}};
    cv::Vec3d r, t;
    // Points are paired by index, so `object` must list its corners in the quad's order; IPPE also
    // needs them in one plane.
    cv::solvePnP(object, std::vector<cv::Point2f>(q.begin(), q.end()), k, cv::noArray(), r, t,
                 false, cv::SOLVEPNP_IPPE);
    return t;
}

// Counts one frame of the case's one target into `s`.
void score_frame(const Case& c, cv::Size picture, const Truth& truth, const nlohmann::json& line,
                 bool& was_found, Score& s) {
    const bool found = line["state"] == "found";
    const auto q = corners_of(line);
    // Without truth or corners the error is huge, so a found frame counts as wrong. Between the
    // limits a frame is neither: found at 12 px, it adds to found_visible but not to hits or
    // wrong.
    const double error = truth.quad && q ? tracking::mean_corner_error(*q, *truth.quad) : 1e9;
    const bool far = found && error > 20;
    s.wrong += far;
    if (found && !was_found && far) ++s.false_found;
    // Updated before the early return, so a track that began while the picture was partly visible
    // is not taken for a new one later.
    was_found = found;
    if (!truth.fully_visible) return;
    ++s.visible;
    s.found_visible += found;
    s.hits += found && error <= 5;
    if (found && q && line["pose"].is_object()) {
        const cv::Vec3d t = true_translation(*truth.quad, c.footage.size, picture);
        const auto& p = line["pose"]["translation"];
        const cv::Vec3d got(p[0].get<double>(), p[1].get<double>(), p[2].get<double>());
        s.pose_error.push_back(cv::norm(got - t) / cv::norm(t));
    }
}

// Targets not in view: every found frame of theirs is wrong. The lines
// come a frame at a time, one per target in the order given.
void score_absent(const std::vector<nlohmann::json>& lines, std::optional<std::size_t> in_view,
                  Score& s) {
    std::vector<char> found(pictures().size(), 0);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (in_view == i % found.size()) continue;
        const bool now = lines[i]["state"] == "found";
        char& was = found[i % found.size()];
        s.wrong += now, s.false_found += now && !was;
        was = now;
    }
}

}  // namespace

Score run_case(const Case& c, const std::filesystem::path& arprint,
               const std::filesystem::path& dir, const std::filesystem::path& cache) {
    const std::vector<Truth> truth = write_footage(c, dir);
    int status = 0;
    const auto lines = run_command(command_line(c, arprint, dir, cache), dir, status);
    Score s;
    const bool all = !c.picture || c.all_loaded;
    // The scorers index by position and frame, so a short or long output must stop here: 36 frames
    // with ten targets need 360 lines, with one target 36.
    if (status != 0 || lines.size() != truth.size() * (all ? pictures().size() : 1)) {
        std::ifstream err(dir / "stderr.txt");
        std::string l;
        while (std::getline(err, l))
            s.failure = l;
        if (s.failure.empty()) s.failure = fmt::format("exit {}, {} lines", status, lines.size());
        return s;
    }
    if (all) score_absent(lines, c.picture, s);
    if (!c.picture) return s;
    const cv::Size picture = read_colour(pictures()[*c.picture].file).size();
    bool found = false;
    int first_view = -1;
    for (const auto& line : lines) {
        if (line["target"] != pictures()[*c.picture].name) continue;
        const auto k = line["frame"].get<std::size_t>();
        score_frame(c, picture, truth[k], line, found, s);
        if (truth[k].fully_visible && first_view < 0) first_view = int(k);
        // Set once, at the first found frame from first full view on: in full view from frame 10
        // and found at 12 gives 2. A track already held at frame 10 gives 0.
        if (first_view >= 0 && s.to_found < 0 && found) s.to_found = int(k) - first_view;
    }
    return s;
}

}  // namespace bench::heldout
