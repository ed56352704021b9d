// Tracking quality and speed on the realistic evaluation: real pictures on
// real clutter, filmed as a camera sees (tracking/synth, bench/tracking_scenes).
//
// First the quality tables: per condition, precision at 5 px, frames from
// full view to found and false founds, for the tracker and for a plain
// SIFT detect-every-frame baseline in the same run; target-free sequences
// and look-alike pairs; the candidate detectors side by side; recall, query
// time and size of the index with 2, 20 and 1000 targets loaded; jitter and
// hand shake with and without the corner filter; graf1 -> graf3. Then the
// timings (Google Benchmark, one core).

#include <benchmark/benchmark.h>
#include <time.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <numeric>

#include <opencv2/calib3d.hpp>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "tracking/error.hpp"
#include "tracking/quad.hpp"
#include "tracking/synth/sequence.hpp"
#include "tracking/tracker.hpp"
#include "tracking_candidates.hpp"
#include "tracking_scenes.hpp"

namespace {

using namespace tracking;
using synth::Condition;

constexpr double kDt = 1.0 / 30.0;
constexpr double kPrecisionPx = 5.0;
constexpr double kWrongPx = 20.0;  // a found quad this far off is a false found
constexpr int kFrames = 36;

const Condition kConditions[] = {Condition::Static,    Condition::Distance,   Condition::Rotation,
                                 Condition::SteepTilt, Condition::MotionBlur, Condition::Noise,
                                 Condition::Lighting,  Condition::Occlusion,  Condition::OutOfView,
                                 Condition::HandShake};

TargetModel target_of(std::size_t t, const TrackerSettings& s) {
    const auto& p = bench::target_pictures()[t];
    return make_target(p.file, bench::read_picture(p.file), 0.2f, s, p.file);
}

struct Score {
    int frames = 0, precise = 0, to_found = -1, false_found = 0;
    int wrong = 0;  // frames found with the quad more than kWrongPx off: content shown misplaced
    double error_sum = 0;
    int located = 0;
    double seconds = 0;  // in the tracker or candidate, not in drawing the frames
    std::vector<Quad> corners;
};

// One located-or-not answer per frame, scored against the truth.
template <class Locate>
Score score(const synth::Sequence& seq, Locate&& locate) {
    Score r;
    int first_visible = -1;
    bool was_found = false;
    for (int i = 0; i < seq.size(); ++i) {
        const synth::SynthFrame f = seq.frame(i);
        const auto t0 = cv::getTickCount();
        const auto [found, quad] = locate(f.image);
        r.seconds += double(cv::getTickCount() - t0) / cv::getTickFrequency();
        if (f.fully_visible && first_visible < 0) first_visible = i;
        if (found && first_visible >= 0 && r.to_found < 0) r.to_found = i - first_visible;
        if (found && !was_found && quad &&
            (!f.truth || mean_corner_error(*quad, *f.truth) > kWrongPx))
            ++r.false_found;
        was_found = found;
        if (found && quad && (!f.truth || mean_corner_error(*quad, *f.truth) > kWrongPx)) ++r.wrong;
        if (!f.truth || !f.fully_visible) continue;
        ++r.frames;
        if (!quad) continue;
        const double e = mean_corner_error(*quad, *f.truth);
        // What a user sees: content is shown only on a found target, so a
        // quad located before it is found does not count.
        r.precise += found && e <= kPrecisionPx;
        r.error_sum += e, ++r.located;
        r.corners.push_back(*quad);
    }
    return r;
}

Score run_tracker(Tracker& tracker, const synth::Sequence& seq) {
    return score(seq, [&](const cv::Mat& frame) {
        const TargetResult& t = tracker.process(frame, kDt).targets[0];
        return std::pair{t.state == TargetState::Found,
                         t.located ? std::optional<Quad>(t.corners) : std::nullopt};
    });
}

Score run_candidate(const bench::Candidate& c, const synth::Sequence& seq) {
    cv::Mat grey;
    return score(seq, [&](const cv::Mat& frame) {
        cv::cvtColor(frame, grey, cv::COLOR_BGR2GRAY);
        const auto q = c.locate(grey);
        return std::pair{q.has_value(), q};
    });
}

std::unique_ptr<bench::Candidate> sift_baseline(std::size_t t) {
    return bench::plain_candidate(bench::read_picture(bench::target_pictures()[t].file),
                                  bench::Features::Sift, 1.0, false);
}

double pct(int a, int n) {
    return 100.0 * a / std::max(1, n);
}

// One condition over every picture, the tracker and the SIFT baseline on
// the same frames; with `per_picture`, a row per picture as it goes.
struct Totals {
    Score tracker, baseline;
    double to_found = NAN, baseline_to_found = NAN;
    int never_found = 0;  // pictures the tracker never found (left out of to_found)
};

Totals run_condition(Condition c, bool per_picture) {
    Totals out;
    int lat = 0, lat_n = 0, blat = 0, blat_n = 0;
    for (std::size_t t = 0; t < bench::target_pictures().size(); ++t) {
        const TrackerSettings s;
        Tracker tracker({target_of(t, s)}, s);
        const auto seq = bench::camera_sequence(t, c, kFrames, 1);
        const Score a = run_tracker(tracker, seq);
        const Score b = run_candidate(*sift_baseline(t), seq);
        if (per_picture) {
            const auto& p = bench::target_pictures()[t];
            std::printf("%-18s %-18s %6.2f %8.1f%% %8.1f%% %9d %9.2f %6d\n", p.file.c_str(),
                        p.kind.c_str(), bench::picture_width(t, 1), pct(a.precise, a.frames),
                        pct(b.precise, a.frames), a.to_found, a.error_sum / std::max(1, a.located),
                        a.wrong);
        }
        out.tracker.frames += a.frames, out.tracker.precise += a.precise;
        out.tracker.false_found += a.false_found, out.tracker.wrong += a.wrong;
        out.baseline.wrong += b.wrong;
        out.never_found += a.to_found < 0;
        out.baseline.precise += b.precise, out.baseline.false_found += b.false_found;
        if (a.to_found >= 0) lat += a.to_found, ++lat_n;
        if (b.to_found >= 0) blat += b.to_found, ++blat_n;
    }
    if (lat_n) out.to_found = double(lat) / lat_n;
    if (blat_n) out.baseline_to_found = double(blat) / blat_n;
    return out;
}

void condition_table() {
    std::printf(
        "\n== per condition: %zu pictures x %d frames, 640x480, camera look, picture at "
        "15/25/40 %% of the width\n",
        bench::target_pictures().size(), kFrames);
    std::printf("%-12s %9s %9s %9s %9s %6s %8s %8s %8s %8s\n", "condition", "prec", "SIFT",
                "to found", "SIFT", "never", "false", "SIFT", "wrong", "SIFT");
    for (Condition c : kConditions) {
        const Totals r = run_condition(c, false);
        std::printf("%-12s %8.1f%% %8.1f%% %9.2f %9.2f %6d %8d %8d %8d %8d\n",
                    std::string(synth::condition_name(c)).c_str(),
                    pct(r.tracker.precise, r.tracker.frames),
                    pct(r.baseline.precise, r.tracker.frames), r.to_found, r.baseline_to_found,
                    r.never_found, r.tracker.false_found, r.baseline.false_found, r.tracker.wrong,
                    r.baseline.wrong);
    }
}

// One condition picture by picture (--table NAME).
void picture_table(Condition c) {
    std::printf("\n== %s, picture by picture\n", std::string(synth::condition_name(c)).c_str());
    std::printf("%-18s %-18s %6s %9s %9s %9s %9s %6s\n", "picture", "kind", "width", "prec", "SIFT",
                "to found", "mean err", "wrong");
    const Totals r = run_condition(c, true);
    std::printf(
        "%-18s %-18s %6s %8.1f%% %8.1f%% %9.2f   false found %d (SIFT %d), wrong %d (SIFT %d)\n",
        "all", "", "", pct(r.tracker.precise, r.tracker.frames),
        pct(r.baseline.precise, r.tracker.frames), r.to_found, r.tracker.false_found,
        r.baseline.false_found, r.tracker.wrong, r.baseline.wrong);
}

// Every target loaded, no picture in view: every found event is false.
void target_free_table() {
    const TrackerSettings s;
    std::vector<TargetModel> all;
    for (std::size_t t = 0; t < bench::target_pictures().size(); ++t)
        all.push_back(target_of(t, s));
    Tracker tracker(std::move(all), s);
    int false_found = 0, frames = 0;
    for (std::uint64_t seed = 1; seed <= bench::background_files().size(); ++seed) {
        const auto seq = bench::camera_sequence(seed % 10, Condition::TargetFree, 60, seed);
        tracker.reset();
        for (int i = 0; i < seq.size(); ++i, ++frames)
            for (const auto& r : tracker.process(seq.frame(i).image, kDt).targets)
                false_found += r.state == TargetState::Found;
    }
    std::printf(
        "\n== target-free: %d frames over %zu clutter photographs, %zu targets loaded: "
        "%d frames with a target found\n",
        frames, bench::background_files().size(), bench::target_pictures().size(), false_found);
}

// Both of a look-alike pair loaded, the first in view.
void similar_pair_table() {
    std::printf("\n== look-alike pairs, both loaded, the first in view (static, distance)\n");
    for (const auto& [a, b] : bench::similar_pairs()) {
        const TrackerSettings s;
        const cv::Mat pa = bench::read_picture(a);
        Tracker tracker(
            {make_target(a, pa, 0.2f, s, a), make_target(b, bench::read_picture(b), 0.2f, s, b)},
            s);
        int precise = 0, n = 0, other_found = 0;
        for (Condition c : {Condition::Static, Condition::Distance}) {
            synth::Look look{bench::read_picture("board.jpg"), true, 0.3};
            const synth::Sequence seq(pa, c, kFrames, {640, 480}, 5, look);
            tracker.reset();
            for (int i = 0; i < seq.size(); ++i) {
                const auto f = seq.frame(i);
                const auto& r = tracker.process(f.image, kDt);
                other_found += r.targets[1].state == TargetState::Found;
                if (!f.fully_visible) continue;
                ++n;
                precise += r.targets[0].located &&
                           mean_corner_error(r.targets[0].corners, *f.truth) <= kPrecisionPx;
            }
        }
        std::printf("%-22s vs %-22s precision %5.1f%%, frames the other is found: %d\n", a.c_str(),
                    b.c_str(), pct(precise, n), other_found);
    }
}

// The candidates, each detecting in every frame, on the hardest conditions
// and the plain one; the tracker (chosen) alongside.
void candidate_table() {
    const Condition conditions[] = {Condition::Static, Condition::Distance, Condition::SteepTilt,
                                    Condition::Occlusion, Condition::MotionBlur};
    using bench::Features;
    struct Plain {
        const char* name;
        Features features;
        double frame_scale;
        bool into_frame;
    };
    const Plain plains[] = {
        {"ORB 1000, Harris (before)", Features::OrbHarris, 1, false},
        {"ORB grid 16x12, FAST 7", Features::OrbGrid, 1, false},
        {"SIFT full frame (baseline)", Features::Sift, 1, false},
        {"SIFT half, contrast 0.02", Features::SiftLowContrast, 0.5, false},
        {"SIFT half, target into frame", Features::SiftLowContrast, 0.5, true},
    };
    const auto picture = [](std::size_t t) {
        return bench::read_picture(bench::target_pictures()[t].file);
    };
    std::printf("\n== candidates, detect every frame (%zu pictures x 5 conditions x 16 frames)\n",
                bench::target_pictures().size());
    std::printf("%-30s", "candidate");
    for (Condition c : conditions)
        std::printf(" %11s", std::string(synth::condition_name(c)).c_str());
    std::printf(" %9s\n", "ms/frame");
    const auto row = [&](const std::string& name, auto&& run_one) {
        std::printf("%-30s", name.c_str());
        double seconds = 0;
        int frames = 0;
        for (Condition c : conditions) {
            int precise = 0, n = 0;
            for (std::size_t t = 0; t < bench::target_pictures().size(); ++t) {
                const auto seq = bench::camera_sequence(t, c, 16, 2);
                const Score s = run_one(t, seq);
                seconds += s.seconds;
                frames += seq.size();
                precise += s.precise, n += s.frames;
            }
            std::printf(" %10.1f%%", pct(precise, n));
        }
        std::printf(" %9.1f\n", 1e3 * seconds / std::max(1, frames));
    };
    for (const Plain& p : plains)
        row(p.name, [&](std::size_t t, const synth::Sequence& seq) {
            return run_candidate(
                *bench::plain_candidate(picture(t), p.features, p.frame_scale, p.into_frame), seq);
        });
    row("cascade: ORB grid, then SIFT half", [&](std::size_t t, const synth::Sequence& seq) {
        return run_candidate(
            *bench::cascade(
                bench::plain_candidate(picture(t), Features::OrbGrid, 1, false),
                bench::plain_candidate(picture(t), Features::SiftLowContrast, 0.5, false)),
            seq);
    });
    row("chosen: SIFT half + KLT tracking", [&](std::size_t t, const synth::Sequence& seq) {
        const TrackerSettings s;
        Tracker tracker({target_of(t, s)}, s);
        return run_tracker(tracker, seq);
    });
}

// Descriptor rows of the picture plus `n - 1` distractors.
std::size_t tracker_rows(std::size_t n, const TrackerSettings& s,
                         const std::vector<TargetModel>& distract) {
    std::size_t rows = static_cast<std::size_t>(target_of(0, s).descriptors.rows);
    for (std::size_t k = 0; k + 1 < n; ++k)
        rows += static_cast<std::size_t>(distract[k].descriptors.rows);
    return rows;
}

long resident_kb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * 4;
}

// CPU time of the calling thread: the machine may be shared, and wall time
// is then not the tracker's.
double thread_seconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// One count of loaded targets in the index table: frames located within
// kPrecisionPx per picture, and the times and size over all of them.
struct IndexRun {
    std::vector<int> located, frames;
    double seconds = 0, query = 0, index_mb = 0;
};

// Single-frame detection from nothing (the tracker reset before every
// frame) with picture `t` among `n` loaded targets, the others `distract`.
void index_run(std::size_t t, std::size_t n, const TrackerSettings& s,
               const std::vector<TargetModel>& distract, IndexRun& run) {
    std::vector<TargetModel> loaded{target_of(t, s)};
    for (std::size_t k = 0; loaded.size() < n; ++k)
        loaded.push_back(distract[k]);
    // The resident growth of building the index alone, for the first
    // picture: later ones reuse the heap the last index freed.
    const long before = resident_kb();
    DescriptorIndex index;
    index.build(loaded, IndexKind::Auto, s.index);
    if (t == 0) run.index_mb = double(resident_kb() - before) / 1024.0;
    const std::vector<char> wanted(loaded.size(), 1);
    Tracker tracker(std::move(loaded), s);
    for (Condition c : {Condition::Static, Condition::SteepTilt, Condition::Distance}) {
        const auto seq = bench::camera_sequence(t, c, 12, 3);
        for (int i = 0; i < seq.size(); ++i) {
            const synth::SynthFrame f = seq.frame(i);
            if (!f.fully_visible) continue;
            tracker.reset();
            double t0 = thread_seconds();
            const TargetResult& r = tracker.process(f.image, kDt).targets[0];
            run.seconds += thread_seconds() - t0;
            ++run.frames[t];
            run.located[t] += r.located && mean_corner_error(r.corners, *f.truth) <= kPrecisionPx;
            cv::Mat grey;
            cv::cvtColor(f.image, grey, cv::COLOR_BGR2GRAY);
            const FrameFeatures features = tracker.detector().extract(grey);
            // Every candidate rechecked: the most a detection asks of the
            // index (it stops at the first that fits).
            t0 = thread_seconds();
            benchmark::DoNotOptimize(index.match(features.descriptors, s.ratio, wanted, s.recheck,
                                                 s.min_votes, s.recheck_votes));
            run.query += thread_seconds() - t0;
        }
    }
}

// Single-frame detection from nothing with the picture among 2, 20 and
// 1000 loaded targets (the others distractor photographs), in all and
// picture by picture.
void index_table() {
    const TrackerSettings s;
    const auto extra = bench::distractors(1400);
    std::vector<TargetModel> distract;
    for (std::size_t i = 0; distract.size() < 999 && i < extra.size(); ++i) {
        try {
            distract.push_back(make_target("D" + std::to_string(i), extra[i], 0.2f, s, "crop"));
        } catch (const TrackingError&) {
            // a crop of sky or wall: refused as a target, and so skipped here
        }
    }
    const std::size_t pictures = bench::target_pictures().size();
    const std::size_t counts[] = {2, 20, 1000};
    std::vector<IndexRun> runs;
    std::printf(
        "\n== detection in one frame among loaded targets (every frame from nothing; "
        "CPU ms)\n");
    std::printf("%-8s %8s %10s %10s %9s %10s\n", "targets", "recall", "ms/frame", "query ms",
                "rows", "index MB");
    for (std::size_t n : counts) {
        IndexRun& run = runs.emplace_back();
        run.located.assign(pictures, 0);
        run.frames.assign(pictures, 0);
        for (std::size_t t = 0; t < pictures; ++t)
            index_run(t, n, s, distract, run);
        const int located = std::accumulate(run.located.begin(), run.located.end(), 0);
        const int frames = std::max(1, std::accumulate(run.frames.begin(), run.frames.end(), 0));
        std::printf("%-8zu %8.3f %10.1f %10.1f %9zu %10.1f\n", n, double(located) / frames,
                    1e3 * run.seconds / frames, 1e3 * run.query / frames,
                    tracker_rows(n, s, distract), run.index_mb);
    }
    std::printf("%-18s %6s", "recall by picture", "width");
    for (std::size_t n : counts)
        std::printf(" %7zu", n);
    std::printf("\n");
    for (std::size_t t = 0; t < pictures; ++t) {
        std::printf("%-18s %5.0f%%", bench::target_pictures()[t].file.c_str(),
                    100 * bench::picture_width(t, 3));
        for (const IndexRun& run : runs)
            std::printf(" %7.3f", double(run.located[t]) / std::max(1, run.frames[t]));
        std::printf("\n");
    }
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

// The corner filter: jitter on a still picture (plain look, as before) and
// mean corner error under hand shake (camera look), unfiltered and with
// several settings; the defaults are the last row.
void filter_table() {
    std::printf("\n== corner filter: jitter on a still picture, error under hand shake\n");
    std::printf("%-34s %10s %15s\n", "", "jitter px", "shake error px");
    struct Variant {
        const char* name;
        bool on;
        OneEuroSettings f;
    };
    const Variant variants[] = {
        {"unfiltered", false, {}},
        {"min 1, beta 1, d 1 (before)", true, {true, 1.0, 1.0, 1.0, 0.0}},
        {"min 1, beta 3, d 30", true, {true, 1.0, 3.0, 30.0, 0.0}},
        {"defaults: floor 5 px/s, beta 5, d 30", true, OneEuroSettings{}},
    };
    for (const Variant& v : variants) {
        TrackerSettings s;
        s.filter = v.f;
        s.filter.enabled = v.on;
        double jit = 0, err = 0;
        int located = 0;
        for (std::uint64_t seed = 1; seed <= 3; ++seed) {
            const cv::Mat picture = synth::make_picture({400, 300}, seed);
            Tracker still({make_target("T", picture, 0.2f, s, "synthetic")}, s);
            const synth::Sequence seq(picture, Condition::Static, 90, {640, 480}, seed);
            jit += jitter(run_tracker(still, seq).corners) / 3;
        }
        for (std::size_t t = 0; t < bench::target_pictures().size(); ++t) {
            Tracker tracker({target_of(t, s)}, s);
            const Score r =
                run_tracker(tracker, bench::camera_sequence(t, Condition::HandShake, 60, 4));
            err += r.error_sum, located += r.located;
        }
        std::printf("%-34s %10.3f %15.2f\n", v.name, jit, err / std::max(1, located));
    }
}

// graf1 -> graf3 against the ground truth H1to3p.
void refinement_table() {
    const std::filesystem::path dir = bench::kDocData;
    cv::FileStorage fs((dir / "H1to3p.xml").string(), cv::FileStorage::READ);
    cv::Mat truth;
    fs["H13"] >> truth;
    const cv::Mat a = read_grey(dir / "graf1.png"), b = read_grey(dir / "graf3.png");
    const float w = float(a.cols), h = float(a.rows);
    const Quad expected =
        project(cv::Matx33d(truth), Quad{cv::Point2f{0, 0}, {w, 0}, {w, h}, {0, h}});
    const TrackerSettings s;
    Tracker tracker({make_target("graf", a, 0.3f, s, "graf1")}, s);
    const TargetResult& r = tracker.process(b, kDt).targets[0];
    std::printf("\n== graf1 -> graf3 (H1to3p): %s, mean corner error %.2f px\n",
                r.located ? "located" : "NOT located",
                r.located ? mean_corner_error(r.corners, expected) : NAN);
}

// ---- timings

std::vector<cv::Mat> frames_of(std::size_t t, Condition c, int n) {
    const auto seq = bench::camera_sequence(t, c, n, 6);
    std::vector<cv::Mat> out;
    for (int i = 0; i < n; ++i)
        out.push_back(seq.frame(i).image);
    return out;
}

// Detection with nothing tracked (the tracker reset before every frame),
// and the SIFT baseline on the same frames.
void BM_DetectNothingTracked(benchmark::State& state) {
    const TrackerSettings s;
    const auto t = static_cast<std::size_t>(state.range(0));
    Tracker tracker({target_of(t, s)}, s);
    const auto frames = frames_of(t, Condition::SteepTilt, 20);
    std::size_t i = 0;
    for (auto _ : state) {
        tracker.reset();
        benchmark::DoNotOptimize(tracker.process(frames[i], kDt));
        i = (i + 1) % frames.size();
    }
}
void BM_SiftBaselineDetect(benchmark::State& state) {
    const auto t = static_cast<std::size_t>(state.range(0));
    const auto baseline = sift_baseline(t);
    const auto frames = frames_of(t, Condition::SteepTilt, 20);
    cv::Mat grey;
    std::size_t i = 0;
    for (auto _ : state) {
        cv::cvtColor(frames[i], grey, cv::COLOR_BGR2GRAY);
        benchmark::DoNotOptimize(baseline->locate(grey));
        i = (i + 1) % frames.size();
    }
}
BENCHMARK(BM_DetectNothingTracked)->DenseRange(0, 9, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SiftBaselineDetect)->DenseRange(0, 9, 3)->Unit(benchmark::kMillisecond);

// Frames without any picture, all ten targets loaded: detection in every
// frame, and the full-resolution look at a cluster of chance matches
// whenever one stands out.
void BM_TargetFreeFrame(benchmark::State& state) {
    const TrackerSettings s;
    std::vector<TargetModel> all;
    for (std::size_t t = 0; t < bench::target_pictures().size(); ++t)
        all.push_back(target_of(t, s));
    Tracker tracker(std::move(all), s);
    const auto seq = bench::camera_sequence(0, Condition::TargetFree, 30, 6);
    std::vector<cv::Mat> frames;
    for (int i = 0; i < seq.size(); ++i)
        frames.push_back(seq.frame(i).image);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(tracker.process(frames[i], kDt));
        i = (i + 1) % frames.size();
    }
}
BENCHMARK(BM_TargetFreeFrame)->Unit(benchmark::kMillisecond);

// A whole sequence (detection, tracking, refinement amortised): each
// iteration runs all of its frames, so the frames searched for from
// nothing at its start weigh as much as they do in it; "per_frame" is the
// time a frame.
void BM_WholeSequence(benchmark::State& state) {
    const TrackerSettings s;
    const auto t = static_cast<std::size_t>(state.range(0));
    const auto frames = frames_of(t, Condition::Distance, 60);
    Tracker tracker({target_of(t, s)}, s);
    for (auto _ : state) {
        tracker.reset();
        for (const cv::Mat& frame : frames)
            benchmark::DoNotOptimize(tracker.process(frame, kDt));
    }
    state.counters["per_frame"] = benchmark::Counter(
        double(state.iterations() * static_cast<benchmark::IterationCount>(frames.size())),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_WholeSequence)->DenseRange(0, 9, 3)->Unit(benchmark::kMillisecond);

// Tracking a found target: graf1 at a quarter of the frame's width under
// hand shake, found before timing.
void BM_TrackFoundTarget(benchmark::State& state) {
    const TrackerSettings s;
    Tracker tracker({target_of(1, s)}, s);
    const auto frames = frames_of(1, Condition::HandShake, 60);
    for (int k = 0; k < 5; ++k)
        tracker.process(frames[std::size_t(k)], kDt);
    std::size_t i = 5;
    int located = 0, n = 0;
    for (auto _ : state) {
        located += tracker.process(frames[i], kDt).targets[0].located;
        ++n;
        if (++i == frames.size()) i = 5;
    }
    state.counters["located"] = double(located) / std::max(1, n);
}
BENCHMARK(BM_TrackFoundTarget)->Unit(benchmark::kMillisecond);

}  // namespace

// Own flags: --no-quality skips the tables, --quality-only the timings,
// --table NAME one table alone (conditions, target_free, pairs,
// candidates, index, filter, graf, or a condition's name: that condition
// picture by picture).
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
    // --table NAME runs one table alone; a condition's name prints that
    // condition picture by picture.
    std::string table;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--table") == 0) {
            table = argv[i + 1];
            for (int j = i; j + 2 < argc; ++j)
                argv[j] = argv[j + 2];
            argc -= 2;
            break;
        }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (!bench::have_pictures()) {
        std::fprintf(stderr, "tracking_bench: needs the opencv-doc package's pictures in %s\n",
                     bench::kDocData.c_str());
        return 1;
    }
    const std::pair<const char*, void (*)()> tables[] = {
        {"conditions", condition_table}, {"target_free", target_free_table},
        {"pairs", similar_pair_table},   {"candidates", candidate_table},
        {"index", index_table},          {"filter", filter_table},
        {"graf", refinement_table}};
    if (!table.empty()) {
        bool ran = false;
        for (const auto& [name, run] : tables)
            if (table == name) run(), ran = true;
        for (Condition c : synth::kAllConditions)
            if (!ran && synth::condition_name(c) == table) picture_table(c);
        return 0;
    }
    if (!no_quality) {
        for (const auto& [name, run] : tables)
            run();
        std::printf("\n");
    }
    if (quality_only) return 0;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
