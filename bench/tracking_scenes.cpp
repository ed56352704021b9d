/*
 * Supplies the benches' test material from a directory of sample pictures: targets, backgrounds,
 * simulated camera sequences and distractor crops. The picture lists are fixed, and their order
 * matters because callers choose a target by index. That index and a seed together settle the
 * background, the width and the sequence's own seed, so a run can be repeated. Pictures are loaded
 * through read_picture, which gives the rest of the code one colour layout.
 */
#include "tracking_scenes.hpp"

#include <algorithm>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "tracking/printed_picture.hpp"

namespace bench {

const std::vector<Picture>& target_pictures() {
    static const std::vector<Picture> pictures{
        {"starry_night.jpg", "painting"},     {"graf1.png", "mural"},
        {"messi5.jpg", "scene photo"},        {"building.jpg", "scene photo"},
        {"fruits.jpg", "still life"},         {"squirrel_cls.jpg", "nature photo"},
        {"LinuxLogo.jpg", "large lettering"}, {"opencv-logo.png", "low-texture logo"},
        {"sudoku.png", "repeated grid"},      {"cards.png", "repeated pattern"},
    };
    return pictures;
}

const std::vector<std::string>& background_files() {
    static const std::vector<std::string> files{"board.jpg", "left.jpg",       "rubberwhale1.png",
                                                "aloeL.jpg", "imageTextN.png", "box_in_scene.png"};
    return files;
}

// These files are in none of the lists that distractors excludes, so crops of them can turn up
// among the distractors.
const std::vector<std::pair<std::string, std::string>>& similar_pairs() {
    static const std::vector<std::pair<std::string, std::string>> pairs{
        {"Blender_Suzanne1.jpg", "Blender_Suzanne2.jpg"},
        {"leuvenA.jpg", "leuvenB.jpg"},
    };
    return pairs;
}

bool have_pictures() {
    return std::filesystem::exists(kDocData / "starry_night.jpg");
}

// The first decode only shows whether there is an alpha channel, which IMREAD_COLOR would drop.
// Other files are decoded again so that grey ones also come out as three channels. A file that
// cannot be read gives an empty image.
cv::Mat read_picture(const std::string& file) {
    const std::string path = (kDocData / file).string();
    const cv::Mat raw = cv::imread(path, cv::IMREAD_UNCHANGED);
    if (raw.channels() != 4) return cv::imread(path, cv::IMREAD_COLOR);
    return tracking::on_paper(raw);  // opencv-logo's black lettering stays
}

// Target 1 with seed 6 gives 7 % 3 = 1, a width of 0.25. Seeds that differ by a multiple of 3
// repeat the width.
double picture_width(std::size_t t, std::uint64_t seed) {
    static const double kWidths[] = {0.15, 0.25, 0.40};
    return kWidths[(t + seed) % 3];
}

tracking::synth::Sequence camera_sequence(std::size_t t, tracking::synth::Condition c, int frames,
                                          std::uint64_t seed) {
    tracking::synth::Look look;
    // Six backgrounds against three widths, both picked by t + seed, tie each background to one
    // width: aloeL.jpg, at index 3, always comes with 0.15.
    look.background = read_picture(background_files()[(t + seed) % background_files().size()]);
    look.camera = true;
    look.width = picture_width(t, seed);
    // Multiplying by 1000 keeps the seeds of different targets apart: seed 6 and target 1 give
    // 6001.
    return tracking::synth::Sequence(read_picture(target_pictures()[t].file), c, frames,
                                     cv::Size(640, 480), seed * 1000 + t, look);
}

namespace {

// Photographs of a background's or a target's own scene from another view
// (a stereo twin, the object lying in the scene, the mural at another
// angle). Their crops are not crowding but pictures in view: loaded as
// distractors, they were found on the background around the picture.
const std::vector<std::string>& other_views() {
    static const std::vector<std::string> files{"aloeR.jpg",      "right.jpg", "rubberwhale2.png",
                                                "imageTextR.png", "box.png",   "graf3.png"};
    return files;
}

}  // namespace

// Returns n crops, or none if no photo is usable. The photos are taken in turn, so a larger n
// comes back to each with a new random crop.
std::vector<cv::Mat> distractors(std::size_t n) {
    std::vector<std::string> sources;
    for (const auto& e : std::filesystem::directory_iterator(kDocData)) {
        const std::string name = e.path().filename().string();
        const std::string ext = e.path().extension().string();
        if (ext != ".jpg" && ext != ".png") continue;
        const auto is = [&](const std::string& f) { return f == name; };
        if (std::any_of(target_pictures().begin(), target_pictures().end(),
                        [&](const Picture& p) { return is(p.file); }) ||
            std::any_of(background_files().begin(), background_files().end(), is) ||
            std::any_of(other_views().begin(), other_views().end(), is))
            continue;
        sources.push_back(name);
    }
    // Directory order is unspecified; without sorting, the fixed random seed would not give the
    // same crops from the same files.
    std::sort(sources.begin(), sources.end());
    std::vector<cv::Mat> photos;
    for (const auto& s : sources)
        if (cv::Mat m = read_picture(s); !m.empty() && std::min(m.cols, m.rows) >= 200)
            photos.push_back(m);
    std::vector<cv::Mat> out;
    cv::RNG rng(1000);
    for (std::size_t i = 0; out.size() < n && !photos.empty(); ++i) {
        const cv::Mat& p = photos[i % photos.size()];
        // The upper bound is exclusive. A 640 x 480 photo gives a side from 160 to 479; at 400 the
        // corner lies within x 0 to 240 and y 0 to 80, and the 400 x 300 crop fits.
        const int side = rng.uniform(std::min(p.cols, p.rows) / 3, std::min(p.cols, p.rows));
        const cv::Rect r(rng.uniform(0, p.cols - side + 1), rng.uniform(0, p.rows - side + 1), side,
                         side * 3 / 4);
        // p(r) shares the photo's pixels; the clone gives each crop its own memory, so the full
        // photos can be released on return.
        out.push_back(p(r).clone());
    }
    return out;
}

}  // namespace bench
