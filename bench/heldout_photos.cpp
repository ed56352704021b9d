/*
 * Measures the tracking command on still photographs by repeating each scene as a short run of
 * frames and reading the command's JSON lines from a pipe. Each photograph yields one table row:
 * the first frame found, plus a corner error where a known homography supplies the truth. A
 * failure becomes the row's text, so the remaining photographs still run.
 */
#include "heldout_photos.hpp"

#include <cstdio>
#include <optional>

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <opencv2/core/persistence.hpp>
#include <opencv2/imgcodecs.hpp>

#include "tracking/quad.hpp"

namespace bench::heldout {

namespace {

const std::filesystem::path kDocData = "/usr/share/doc/opencv-doc/examples/data";
constexpr int kFrames = 6;

struct Photo {
    const char* target;
    const char* scene;
    const char* homography;  // target to scene, in an OpenCV file; "" when unknown
};

// The truth's corners in the scene, when the photograph's homography is known.
std::optional<tracking::Quad> truth_of(const Photo& p, cv::Size target) {
    if (std::string(p.homography).empty()) return std::nullopt;
    cv::FileStorage fs((kDocData / p.homography).string(), cv::FileStorage::READ);
    cv::Mat h;
    fs["H13"] >> h;
    const float w = float(target.width), ht = float(target.height);
    // The target's corners, clockwise from the top left in its own pixels, are carried into the
    // scene. run_photo compares them by index with the reported ones, so the order matters.
    return tracking::project(cv::Matx33d(h), tracking::Quad{{{0, 0}, {w, 0}, {w, ht}, {0, ht}}});
}

// "found from frame F, error E px" for the photograph's frames, or why not.
std::string run_photo(const Photo& p, const std::filesystem::path& arprint,
                      const std::filesystem::path& dir) {
    std::filesystem::create_directories(dir);
    const cv::Mat scene = cv::imread((kDocData / p.scene).string(), cv::IMREAD_COLOR);
    // The frames are encoded from the same image, so nothing moves between them.
    for (int i = 0; i < kFrames; ++i)
        cv::imwrite((dir / fmt::format("frame_{}.jpg", i)).string(), scene,
                    {cv::IMWRITE_JPEG_QUALITY, 90});
    const std::string cmd = fmt::format(
        "'{}' track --json --no-cache --target 'T={}' --images "
        "'{}' 2>/dev/null",
        arprint.string(), (kDocData / p.target).string(), dir.string());
    FILE* pipe = ::popen(cmd.c_str(), "r");
    if (!pipe) return "could not run the command";
    const auto truth = truth_of(p, cv::imread((kDocData / p.target).string()).size());
    int first = -1;
    double error = -1;
    char buf[4096];
    // One target is loaded, so `k` serves as the frame number and also advances on skipped lines.
    // A JSON line must fit in `buf`, or fgets would return it in pieces and `k` would run ahead.
    for (int k = 0; std::fgets(buf, sizeof buf, pipe); ++k) {
        const auto j = nlohmann::json::parse(buf, nullptr, false);
        if (j.is_discarded() || j["state"] != "found" || !j["corners"].is_array()) continue;
        if (first < 0) first = k;
        tracking::Quad q;
        for (std::size_t c = 0; c < 4; ++c)
            q[c] = {j["corners"][c][0].get<float>(), j["corners"][c][1].get<float>()};
        // Overwritten at each found frame, so the reported error belongs to the last one, while
        // `first` keeps the earliest. It stays -1 without truth, which leaves it out of the text.
        if (truth) error = tracking::mean_corner_error(q, *truth);
    }
    // The exit status is known only after the pipe is read to its end, and a failure outranks any
    // frames found before it.
    const int status = ::pclose(pipe);
    if (status != 0) return fmt::format("the command failed (status {})", status);
    if (first < 0) return "never found";
    return fmt::format("found from frame {}{}", first,
                       error >= 0 ? fmt::format(", {:.2f} px from the truth", error) : "");
}

}  // namespace

void print_photos(const std::filesystem::path& arprint, const std::filesystem::path& work,
                  std::ostream& out) {
    // This one file stands for the whole package.
    if (!std::filesystem::exists(kDocData / "box_in_scene.png")) return;
    const Photo photos[] = {{"graf1.png", "graf3.png", "H1to3p.xml"},
                            {"box.png", "box_in_scene.png", ""}};
    out << "\n| photograph | " << kFrames << " JPEG frames of it |\n|---|---|\n";
    for (const Photo& p : photos)
        out << "| " << p.target << " in " << p.scene << " | "
            << run_photo(p, arprint, work / "photos" / p.target) << " |\n";
}

}  // namespace bench::heldout
