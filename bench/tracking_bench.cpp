// Tracking quality and speed on synthetic sequences with exact ground truth.
//
// First the quality figures (printed as tables): precision at 5 px per
// condition, frames from first full visibility to found, false founds on
// target-free sequences, jitter with and without the filter, the found /
// lost hysteresis sweep and the refinement comparison on graf1 -> graf3.
// Then the timings (Google Benchmark, one core): tracking a found target
// against the detect-every-frame baseline of the same run, and detection
// with 1, 10, 20 and 1000 targets loaded, brute force and LSH.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <numeric>

#include <opencv2/calib3d.hpp>
#include <opencv2/core.hpp>
#include <opencv2/features2d.hpp>
#include <opencv2/imgcodecs.hpp>

#include "tracking/feature_cache.hpp"
#include "tracking/quad.hpp"
#include "tracking/synth/sequence.hpp"
#include "tracking/tracker.hpp"

namespace {

using namespace tracking;
using synth::Condition;

constexpr double kDt = 1.0 / 30.0;
constexpr double kPrecisionPx = 5.0;
const cv::Size kPictureSize(400, 300);

TargetModel picture_target(std::uint64_t seed, const TrackerSettings& s) {
    return make_target("T" + std::to_string(seed), synth::make_picture(kPictureSize, seed), 0.2f, s,
                       "synthetic " + std::to_string(seed));
}

std::vector<TargetModel> targets(int n, const TrackerSettings& s, std::uint64_t first = 1) {
    std::vector<TargetModel> out;
    for (int i = 0; i < n; ++i)
        out.push_back(picture_target(first + static_cast<std::uint64_t>(i), s));
    return out;
}

struct Run {
    int frames_with_truth = 0;
    int precise = 0;
    int to_found = -1;          // frames from first full visibility to found
    int founds = 0;             // found events
    std::vector<Quad> corners;  // per located frame (for jitter)
};

Run run(const synth::Sequence& seq, Tracker& tracker) {
    Run r;
    int first_visible = -1;
    bool was_found = false;
    for (int i = 0; i < seq.size(); ++i) {
        const synth::SynthFrame f = seq.frame(i);
        const TargetResult& t = tracker.process(f.image, kDt).targets[0];
        const bool found = t.state == TargetState::Found;
        if (found && !was_found) ++r.founds;
        was_found = found;
        if (f.fully_visible && first_visible < 0) first_visible = i;
        if (found && first_visible >= 0 && r.to_found < 0) r.to_found = i - first_visible;
        if (!f.truth || !f.fully_visible) continue;
        ++r.frames_with_truth;
        if (t.located && mean_corner_error(t.corners, *f.truth) <= kPrecisionPx) ++r.precise;
        if (t.located) r.corners.push_back(t.corners);
    }
    return r;
}

Run run_condition(Condition c, TrackerSettings s, std::uint64_t seed) {
    Tracker tracker({picture_target(seed, s)}, s);
    const synth::Sequence seq(synth::make_picture(kPictureSize, seed), c, 90, {640, 480}, seed);
    return run(seq, tracker);
}

double jitter(const std::vector<Quad>& corners) {
    // Mean over the eight coordinates of their standard deviation, after the
    // first ten frames (the filter settles).
    if (corners.size() < 20) return NAN;
    double sum = 0;
    for (std::size_t k = 0; k < 8; ++k) {
        std::vector<double> v;
        for (std::size_t i = 10; i < corners.size(); ++i)
            v.push_back(k % 2 ? corners[i][k / 2].y : corners[i][k / 2].x);
        const double mean = std::accumulate(v.begin(), v.end(), 0.0) / double(v.size());
        double sq = 0;
        for (double x : v)
            sq += (x - mean) * (x - mean);
        sum += std::sqrt(sq / double(v.size()));
    }
    return sum / 8;
}

void quality_tables() {
    constexpr std::uint64_t kSeeds = 3;
    std::printf("\n== precision at %.0f px per condition (%llu seeds x 90 frames, 640x480)\n",
                kPrecisionPx, static_cast<unsigned long long>(kSeeds));
    std::printf("%-13s %10s %10s %14s\n", "condition", "tracking", "baseline", "frames to found");
    for (Condition c : synth::kAllConditions) {
        if (c == Condition::TargetFree) continue;
        int n = 0, p_track = 0, p_base = 0, latency = 0, latency_n = 0;
        for (std::uint64_t seed = 1; seed <= kSeeds; ++seed) {
            TrackerSettings s;
            const Run a = run_condition(c, s, seed);
            s.track = false;
            const Run b = run_condition(c, s, seed);
            n += a.frames_with_truth;
            p_track += a.precise;
            p_base += b.precise;
            if (a.to_found >= 0) latency += a.to_found, ++latency_n;
        }
        std::printf("%-13s %9.1f%% %9.1f%% %14.2f\n", std::string(synth::condition_name(c)).c_str(),
                    100.0 * p_track / std::max(1, n), 100.0 * p_base / std::max(1, n),
                    latency_n ? double(latency) / latency_n : NAN);
    }

    std::printf("\n== false found events on target-free sequences (20 targets loaded)\n");
    std::printf("%-4s %10s %18s\n", "K", "false", "frames to found");
    for (int k = 1; k <= 3; ++k) {
        TrackerSettings s;
        s.found_after = k;
        int false_founds = 0, frames = 0;
        Tracker tracker(targets(20, s), s);
        for (std::uint64_t seed = 100; seed < 110; ++seed) {
            const synth::Sequence seq(synth::make_picture(kPictureSize, seed),
                                      Condition::TargetFree, 90, {640, 480}, seed);
            tracker.reset();
            std::vector<bool> was(20, false);
            for (int i = 0; i < seq.size(); ++i, ++frames) {
                const auto& r = tracker.process(seq.frame(i).image, kDt);
                for (std::size_t t = 0; t < 20; ++t) {
                    const bool f = r.targets[t].state == TargetState::Found;
                    if (f && !was[t]) ++false_founds;
                    was[t] = f;
                }
            }
        }
        int latency = 0, latency_n = 0;
        for (std::uint64_t seed = 1; seed <= kSeeds; ++seed) {
            const Run a = run_condition(Condition::OutOfView, s, seed);
            if (a.to_found >= 0) latency += a.to_found, ++latency_n;
        }
        std::printf("%-4d %4d in %4d %18.2f\n", k, false_founds, frames,
                    latency_n ? double(latency) / latency_n : NAN);
    }

    std::printf(
        "\n== lost after L misses: spurious found events (re-finds) while the target stays\n");
    std::printf("%-4s %12s %12s\n", "L", "blur", "occlusion");
    for (int l = 1; l <= 6; l += (l < 4 ? 1 : 2)) {
        TrackerSettings s;
        s.lost_after = l;
        int blur = 0, occ = 0;
        for (std::uint64_t seed = 1; seed <= kSeeds; ++seed) {
            blur += run_condition(Condition::MotionBlur, s, seed).founds - 1;
            occ += run_condition(Condition::Occlusion, s, seed).founds - 1;
        }
        std::printf("%-4d %12d %12d\n", l, blur, occ);
    }

    std::printf("\n== jitter on the static sequence (corner standard deviation, px)\n");
    for (bool filter : {false, true}) {
        double sum = 0;
        for (std::uint64_t seed = 1; seed <= kSeeds; ++seed) {
            TrackerSettings s;
            s.filter.enabled = filter;
            sum += jitter(run_condition(Condition::Static, s, seed).corners);
        }
        std::printf("%-16s %.3f\n", filter ? "One-Euro filter" : "unfiltered", sum / kSeeds);
    }
}

// The share of single frames in which detection from nothing locates the
// picture (within 5 px), on the perspective sequences (tilts up to 60
// degrees), with the picture among 1, 20 and 1000 loaded targets, through
// either index. Every frame is counted, so the figures compare.
void recall_table() {
    constexpr std::uint64_t kSeeds = 2;
    constexpr int kFrames = 30;
    const TrackerSettings s;
    std::vector<TargetModel> all = targets(1000, s);
    std::printf("\n== detection in one frame: share located, perspective (%llu x %d frames)\n",
                static_cast<unsigned long long>(kSeeds), kFrames);
    std::printf("%-8s %12s %12s\n", "targets", "brute force", "LSH");
    for (std::size_t n : {std::size_t{1}, std::size_t{20}, std::size_t{1000}}) {
        std::printf("%-8zu", n);
        for (IndexKind kind : {IndexKind::BruteForce, IndexKind::Lsh}) {
            // The picture in view is target 0, seed 1 or 2; the others are
            // the remaining pictures.
            int located = 0, frames = 0;
            for (std::uint64_t seed = 1; seed <= kSeeds; ++seed) {
                std::vector<TargetModel> loaded{all[seed - 1]};
                for (std::size_t k = 0; loaded.size() < n; ++k)
                    if (k != seed - 1) loaded.push_back(all[k]);
                Tracker tracker(std::move(loaded), s, Camera::from_fov(), kind);
                const synth::Sequence seq(synth::make_picture(kPictureSize, seed),
                                          Condition::Perspective, kFrames, {640, 480}, seed);
                for (int i = 0; i < seq.size(); ++i, ++frames) {
                    const synth::SynthFrame f = seq.frame(i);
                    tracker.reset();
                    const TargetResult& r = tracker.process(f.image, kDt).targets[0];
                    located += r.located && f.truth &&
                               mean_corner_error(r.corners, *f.truth) <= kPrecisionPx;
                }
            }
            std::printf(" %11.3f", double(located) / frames);
        }
        std::printf("\n");
    }
}

// graf1 -> graf3: ORB alone, ORB + our refinement, AKAZE alone.
void refinement_table() {
    const std::filesystem::path dir = "/usr/share/doc/opencv-doc/examples/data";
    if (!std::filesystem::exists(dir / "graf1.png")) return;
    cv::FileStorage fs((dir / "H1to3p.xml").string(), cv::FileStorage::READ);
    cv::Mat truth;
    fs["H13"] >> truth;
    const cv::Mat a = read_grey(dir / "graf1.png"), b = read_grey(dir / "graf3.png");
    const float w = float(a.cols), h = float(a.rows);
    const Quad corners{cv::Point2f{0, 0}, {w, 0}, {w, h}, {0, h}};
    const Quad expected = project(cv::Matx33d(truth), corners);
    std::printf("\n== graf1 -> graf3 mean corner error (ground truth H1to3p)\n");
    const auto plain = [&](cv::Ptr<cv::Feature2D> f, int norm, const char* name) {
        const auto t0 = cv::getTickCount();
        std::vector<cv::KeyPoint> ka, kb;
        cv::Mat da, db;
        f->detectAndCompute(a, cv::noArray(), ka, da);
        f->detectAndCompute(b, cv::noArray(), kb, db);
        std::vector<std::vector<cv::DMatch>> knn;
        cv::BFMatcher(norm).knnMatch(da, db, knn, 2);
        std::vector<cv::Point2f> pa, pb;
        for (const auto& m : knn)
            if (m.size() == 2 && m[0].distance < 0.8f * m[1].distance) {
                pa.push_back(ka[size_t(m[0].queryIdx)].pt);
                pb.push_back(kb[size_t(m[0].trainIdx)].pt);
            }
        const cv::Mat hm = cv::findHomography(pa, pb, cv::RANSAC, 5.0);
        const double ms = double(cv::getTickCount() - t0) / cv::getTickFrequency() * 1e3;
        std::printf("%-22s %6.2f px %8.1f ms\n", name,
                    mean_corner_error(project(cv::Matx33d(hm), corners), expected), ms);
    };
    plain(cv::ORB::create(1000), cv::NORM_HAMMING, "ORB, no refinement");
    plain(cv::AKAZE::create(), cv::NORM_HAMMING, "AKAZE, no refinement");
    const TrackerSettings s;
    const auto t0 = cv::getTickCount();
    Tracker tracker({make_target("graf", a, 0.3f, s, "graf1")}, s);
    const auto t1 = cv::getTickCount();
    const TargetResult& r = tracker.process(b, kDt).targets[0];
    const double ms = double(cv::getTickCount() - t1) / cv::getTickFrequency() * 1e3;
    std::printf("%-22s %6.2f px %8.1f ms (+ %.1f ms target load)\n", "ORB + KLT refinement",
                r.located ? mean_corner_error(r.corners, expected) : NAN, ms,
                double(t1 - t0) / cv::getTickFrequency() * 1e3);
}

// box.png in box_in_scene.png: whether it is located, its corners against
// the quad read off the photograph by eye (to within a few pixels), and the
// inliers.
void box_in_scene_table() {
    const std::filesystem::path dir = "/usr/share/doc/opencv-doc/examples/data";
    if (!std::filesystem::exists(dir / "box_in_scene.png")) return;
    const TrackerSettings s;
    Tracker tracker({load_target("box", dir / "box.png", 0.1f, s)}, s);
    const TargetResult& r = tracker.process(read_grey(dir / "box_in_scene.png"), kDt).targets[0];
    const Quad by_eye{cv::Point2f{118, 161}, {285, 175}, {268, 298}, {90, 272}};
    std::printf("\n== box in box_in_scene\n");
    std::printf(
        "located %s, %.1f px from the quad read by eye, %d points holding it, sane quad %s\n",
        r.located ? "yes" : "no", r.located ? mean_corner_error(r.corners, by_eye) : NAN, r.points,
        r.located && sane_quad(r.corners, 20) ? "yes" : "no");
}

// ---- timings

std::vector<cv::Mat> frames_of(Condition c, std::uint64_t seed, int n = 60) {
    const synth::Sequence seq(synth::make_picture(kPictureSize, seed), c, n, {640, 480}, seed);
    std::vector<cv::Mat> out;
    for (int i = 0; i < n; ++i)
        out.push_back(seq.frame(i).image);
    return out;
}

void track_found(benchmark::State& state, bool tracking, int loaded = 1) {
    TrackerSettings s;
    s.track = tracking;
    Tracker tracker(targets(loaded, s), s);  // the first is the picture in view
    const auto frames = frames_of(Condition::Rotation, 1, 120);
    std::size_t i = 0;
    for (int k = 0; k < 5; ++k)
        tracker.process(frames[i++], kDt);  // found and tracked before timing
    int located = 0, n = 0;
    for (auto _ : state) {
        const auto& r = tracker.process(frames[i], kDt);
        located += r.targets[0].located;
        ++n;
        if (++i == frames.size()) i = 0, tracker.reset();
    }
    state.counters["located"] = double(located) / std::max(1, n);
}

void BM_TrackFoundTarget(benchmark::State& state) {
    track_found(state, true);
}
void BM_BaselineDetectEveryFrame(benchmark::State& state) {
    track_found(state, false);
}
// One found among 20 loaded: tracking plus the search for the other 19 in
// every third frame.
void BM_TrackFoundTargetOf20(benchmark::State& state) {
    track_found(state, true, 20);
}
BENCHMARK(BM_TrackFoundTarget)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrackFoundTargetOf20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BaselineDetectEveryFrame)->Unit(benchmark::kMillisecond);

// Detection from nothing in every frame (the tracker is reset), with the
// first of the loaded targets in view under a growing tilt; `located` is the
// share of frames in which it was found.
void detect_with(benchmark::State& state, IndexKind kind) {
    const TrackerSettings s;
    Tracker tracker(targets(static_cast<int>(state.range(0)), s), s, Camera::from_fov(), kind);
    const auto frames = frames_of(Condition::Perspective, 1, 30);
    std::size_t i = 0;
    int located = 0, n = 0;
    for (auto _ : state) {
        tracker.reset();
        located += tracker.process(frames[i], kDt).targets[0].located;
        ++n;
        i = (i + 1) % frames.size();
    }
    state.counters["lsh"] = tracker.detector().index().uses_lsh();
    state.counters["located"] = double(located) / std::max(1, n);
}

void BM_DetectBruteForce(benchmark::State& state) {
    detect_with(state, IndexKind::BruteForce);
}
void BM_DetectLsh(benchmark::State& state) {
    detect_with(state, IndexKind::Lsh);
}
BENCHMARK(BM_DetectBruteForce)->Arg(1)->Arg(10)->Arg(20)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DetectLsh)->Arg(1)->Arg(10)->Arg(20)->Arg(1000)->Unit(benchmark::kMillisecond);

// Loading 1000 target images from files: features extracted afresh, then
// read from the feature cache written by the first load.
class TargetFiles {
public:
    static constexpr int kCount = 1000;
    TargetFiles() : dir_(std::filesystem::temp_directory_path() / "arprint-bench-targets") {
        std::filesystem::create_directories(dir_ / "images");
        for (int i = 0; i < kCount; ++i) {
            const auto file = image(i);
            if (!std::filesystem::exists(file))
                cv::imwrite(file.string(), synth::make_picture(kPictureSize, 2000 + unsigned(i)));
        }
    }
    std::filesystem::path image(int i) const {
        return dir_ / "images" / ("t" + std::to_string(i) + ".png");
    }
    FeatureCache cache() const { return FeatureCache(dir_ / "cache"); }
    void clear_cache() const { std::filesystem::remove_all(dir_ / "cache"); }

private:
    std::filesystem::path dir_;
};

void load_targets(benchmark::State& state, bool cached) {
    static const TargetFiles files;
    const TrackerSettings s;
    const FeatureCache cache = files.cache();
    if (cached) {
        for (int i = 0; i < TargetFiles::kCount; ++i)
            cache.load("T", files.image(i), 0.2f, s);  // the first load writes it
    }
    for (auto _ : state) {
        if (!cached) files.clear_cache();
        std::vector<TargetModel> models;
        for (int i = 0; i < TargetFiles::kCount; ++i)
            models.push_back(cached ? cache.load("T", files.image(i), 0.2f, s)
                                    : load_target("T", files.image(i), 0.2f, s));
        benchmark::DoNotOptimize(models);
    }
}
void BM_Load1000Targets(benchmark::State& state) {
    load_targets(state, false);
}
void BM_Load1000TargetsFromCache(benchmark::State& state) {
    load_targets(state, true);
}
BENCHMARK(BM_Load1000Targets)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Load1000TargetsFromCache)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

// Own flags: --no-quality skips the tables, --quality-only the timings,
// --recall-only runs the detection recall table alone.
static bool take_flag(int& argc, char** argv, const char* flag) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], flag) == 0) {
            for (int j = i; j + 1 < argc; ++j)
                argv[j] = argv[j + 1];
            --argc;
            return true;
        }
    return false;
}

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    cv::setNumThreads(1);  // one core, as on the phone's tracking thread
    const bool no_quality = take_flag(argc, argv, "--no-quality");
    const bool quality_only = take_flag(argc, argv, "--quality-only");
    const bool recall_only = take_flag(argc, argv, "--recall-only");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (recall_only) {
        recall_table();
        return 0;
    }
    if (!no_quality) {
        quality_tables();
        recall_table();
        refinement_table();
        box_in_scene_table();
        std::printf("\n");
    }
    if (quality_only) return 0;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
