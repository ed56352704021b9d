// heldout_track: the held-out check of `arprint track --json`. Pictures and
// clutter from packages the tracker's bench never reads (heldout_scenes.hpp),
// camera-look sequences written as JPEG or PNG folders and videos at other
// sizes, aspect ratios and frame rates, with and without a calibration file,
// each run through the command as a user runs it, and scored against the
// sequence's ground truth:
//   heldout_track [--arprint PATH] [--jobs N] [--set main|camera|all] [--only TEXT]
//                 [--keep DIR]
// It prints Markdown tables: per condition, then per picture, then real
// photographs of a printed picture.

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <atomic>
#include <iostream>
#include <mutex>
#include <thread>

#include <fmt/format.h>

#include "heldout_cases.hpp"
#include "heldout_photos.hpp"
#include "heldout_scenes.hpp"
#include "heldout_table.hpp"

namespace {

using namespace bench::heldout;
using tracking::synth::Condition;

constexpr Condition kConditions[] = {
    Condition::Static,     Condition::Distance, Condition::Rotation, Condition::SteepTilt,
    Condition::MotionBlur, Condition::Noise,    Condition::Lighting, Condition::Occlusion,
    Condition::OutOfView,  Condition::HandShake};

// Widths and backgrounds turn with the picture, unlike the bench's.
Case base_case(std::size_t p, Condition c, std::string group) {
    static const double kWidths[] = {0.15, 0.2, 0.3, 0.45, 0.25};
    Case k;
    k.group = std::move(group);
    k.picture = p;
    k.background = (p + 2) % backgrounds().size();
    k.condition = c;
    k.width = kWidths[(p + 1) % std::size(kWidths)];
    k.seed = 500 + p;
    return k;
}

std::vector<Case> main_cases() {
    std::vector<Case> cases;
    for (Condition c : kConditions)
        for (std::size_t p = 0; p < pictures().size(); ++p)
            cases.push_back(base_case(p, c, std::string(tracking::synth::condition_name(c))));
    // The picture among every held-out target, as a build of several loads them.
    for (Condition c :
         {Condition::Static, Condition::Distance, Condition::SteepTilt, Condition::Occlusion})
        for (std::size_t p = 0; p < pictures().size(); ++p) {
            Case k = base_case(
                p, c, fmt::format("{}, all ten loaded", tracking::synth::condition_name(c)));
            k.all_loaded = true;
            cases.push_back(k);
        }
    // Printed and lying under a lamp: ink's contrast and a glare; then bowed
    // as well, which no homography follows (its middle moves, not its corners).
    for (const bool bent : {false, true})
        for (Condition c : {Condition::Static, Condition::Distance, Condition::SteepTilt,
                            Condition::Lighting, Condition::HandShake})
            for (std::size_t p = 0; p < pictures().size(); ++p) {
                Case k = base_case(p, c,
                                   fmt::format("{}, printed{}", tracking::synth::condition_name(c),
                                               bent ? " and bowed" : ""));
                k.printed = true, k.bent = bent;
                cases.push_back(k);
            }
    for (std::size_t b = 0; b < backgrounds().size(); ++b) {
        Case k;
        k.group = "target_free";
        k.background = b;
        k.condition = Condition::TargetFree;
        k.seed = 900 + b;
        cases.push_back(k);
    }
    return cases;
}

// Footage as cameras deliver it: other sizes and aspects, videos at 30 and
// 60 fps (the same motion over twice the frames), calibration files.
std::vector<Case> camera_cases() {
    struct Variant {
        const char* label;
        std::vector<Condition> conditions;
        Footage footage;
        int frames = 36;
    };
    const cv::Size vga(640, 480), hd(1280, 720), full_hd(1920, 1080), portrait(720, 1280);
    const auto at = [](cv::Size size, double fps = 30, Encoding encoding = Encoding::Jpeg,
                       cv::Size calibration = {}, int crf = 16) {
        Footage f;
        f.size = size, f.fps = fps, f.encoding = encoding, f.calibration_size = calibration;
        f.crf = crf;
        return f;
    };
    // clang-format off
    const Variant variants[] = {
        {"1280x720 JPEG", {Condition::Static, Condition::Distance, Condition::SteepTilt, Condition::HandShake}, at(hd)},
        {"1920x1080 JPEG", {Condition::Static, Condition::SteepTilt}, at(full_hd)},
        {"720x1280 portrait JPEG", {Condition::Static, Condition::SteepTilt}, at(portrait)},
        {"640x480 PNG", {Condition::Static, Condition::Rotation}, at(vga, 30, Encoding::Png)},
        {"video 30 fps", {Condition::Distance, Condition::OutOfView}, at(vga, 30, Encoding::Video)},
        {"1280x720 video, H.264 quality 28", {Condition::Distance, Condition::HandShake}, at(hd, 30, Encoding::Video, {}, 28)},
        {"video 60 fps", {Condition::Distance, Condition::OutOfView}, at(vga, 60, Encoding::Video), 72},
        {"1280x720, calibrated at 1920x1080", {Condition::Static, Condition::SteepTilt}, at(hd, 30, Encoding::Jpeg, full_hd)},
        {"720x1280, calibrated in landscape", {Condition::Static, Condition::SteepTilt}, at(portrait, 30, Encoding::Jpeg, hd)},
    };
    // clang-format on
    std::vector<Case> cases;
    for (const Variant& v : variants)
        for (Condition c : v.conditions)
            for (std::size_t p = 0; p < pictures().size(); ++p) {
                Case k = base_case(
                    p, c, fmt::format("{} {}", v.label, tracking::synth::condition_name(c)));
                k.footage = v.footage;
                k.frames = v.frames;
                cases.push_back(k);
            }
    return cases;
}

// Runs every case on `jobs` threads; the scores in the cases' order.
std::vector<Score> run_all(const std::vector<Case>& cases, const std::filesystem::path& arprint,
                           const std::filesystem::path& work, int jobs, bool keep) {
    std::vector<Score> scores(cases.size());
    std::atomic<std::size_t> next{0};
    std::mutex print;
    const auto worker = [&] {
        for (std::size_t i; (i = next++) < cases.size();) {
            const auto dir = work / fmt::format("case_{:04d}", i);
            try {
                scores[i] = run_case(cases[i], arprint, dir, work / "cache");
            } catch (const std::exception& e) {
                scores[i].failure = e.what();
            }
            if (!keep) std::filesystem::remove_all(dir);
            const std::lock_guard lock(print);
            std::cerr << "\r" << i + 1 << " of " << cases.size() << " cases" << std::flush;
        }
    };
    std::vector<std::thread> threads;
    for (int j = 0; j < jobs; ++j)
        threads.emplace_back(worker);
    for (auto& t : threads)
        t.join();
    std::cerr << '\n';
    return scores;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"Score `arprint track --json` on held-out pictures, clutter and footage"};
    std::string arprint = ARPRINT_FRONT, set = "all", keep, only;
    int jobs = 4;
    cli.add_option("--arprint", arprint, "The arprint program to run");
    cli.add_option("--jobs", jobs, "Cases run at once")->check(CLI::Range(1, 64));
    cli.add_option("--set", set, "Which cases")->check(CLI::IsMember({"main", "camera", "all"}));
    cli.add_option("--keep", keep, "Keep every case's frames and output in this folder");
    cli.add_option("--only", only, "Only the rows whose name holds this text");
    CLI11_PARSE(cli, argc, argv);
    if (const auto missing = missing_packages(); !missing.empty()) {
        std::string list;
        for (const auto& m : missing)
            list += " " + m;
        std::cout << "heldout_track: skipped, the held-out pictures are not installed (apt-get "
                     "install"
                  << list << ")\n";
        return 0;
    }
    std::vector<Case> cases;
    if (set != "camera") cases = main_cases();
    if (set != "main")
        for (Case& c : camera_cases())
            cases.push_back(std::move(c));
    std::erase_if(cases, [&](const Case& c) { return c.group.find(only) == std::string::npos; });
    const std::filesystem::path work = keep.empty() ? std::filesystem::temp_directory_path() /
                                                          fmt::format("heldout_{}", ::getpid())
                                                    : std::filesystem::path(keep);
    std::filesystem::create_directories(work);
    const std::vector<Score> scores = run_all(cases, arprint, work, jobs, !keep.empty());
    print_tables(cases, scores, std::cout);
    print_photos(arprint, work, std::cout);
    if (keep.empty()) std::filesystem::remove_all(work);
    return 0;
}
