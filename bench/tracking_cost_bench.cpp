// What the tracker costs on one core, in CPU time of the calling thread (the
// machine may be shared: wall time is not the tracker's), each figure beside
// the plain SIFT detect-every-frame baseline measured in the same run on the
// same frames:
//   - detection with nothing tracked (the tracker reset before each frame):
//     mean and 90th percentile, and the mean's ratio to the baseline's, with
//     SIFT's own descriptor and the grid descriptor at two sizes; where the
//     kept one's time goes (keypoints, descriptors, matching);
//   - whole sequences per frame, with tracking amortised (distance: the
//     picture from 10 % to 60 % of the width; out of view: sliding in, then
//     half out), and in how many frames the picture was not located;
//   - tracking a found target (graf1 under hand shake);
//   - the feature cache's bytes per target.
// Run: build/bench/tracking_cost_bench (needs opencv-doc's pictures).

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <numeric>
#include <string>

#include <opencv2/imgproc.hpp>

#include "tracking/feature_cache.hpp"
#include "tracking/grid_descriptor.hpp"
#include "tracking/tracker.hpp"
#include "tracking_candidates.hpp"
#include "tracking_scenes.hpp"

namespace {

using namespace tracking;
using synth::Condition;

constexpr double kDt = 1.0 / 30.0;

double cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

struct Times {
    std::vector<double> ms;
    void add(double v) { ms.push_back(v); }
    double mean() const {
        return ms.empty() ? 0 : std::accumulate(ms.begin(), ms.end(), 0.0) / double(ms.size());
    }
    double p90() const {
        if (ms.empty()) return 0;
        std::vector<double> s = ms;
        std::sort(s.begin(), s.end());
        return s[s.size() * 9 / 10];
    }
};

TargetModel picture_target(std::size_t t, const TrackerSettings& s) {
    const auto& p = bench::target_pictures()[t];
    return make_target(p.file, bench::read_picture(p.file), 0.2f, s, p.file);
}

std::vector<cv::Mat> frames_of(std::size_t t, Condition c, int n, std::uint64_t seed) {
    const auto seq = bench::camera_sequence(t, c, n, seed);
    std::vector<cv::Mat> out;
    for (int i = 0; i < n; ++i)
        out.push_back(seq.frame(i).image);
    return out;
}

// The descriptors compared: SIFT's own histogram and the grid's, on the
// same keypoints (SIFT's detector on the half-size frame).
struct Candidate {
    const char* name;
    int grid;  // TrackerSettings::descriptor_grid
};
constexpr Candidate kCandidates[] = {{"SIFT's own descriptor", 0},
                                     {"grid descriptor, 16 x 16", 16},
                                     {"grid descriptor, 20 x 20", 20}};

// Detection with nothing tracked on steep-tilt frames (the tracker reset
// before each) with one descriptor, the baseline on each frame after it.
void detection_row(const Candidate& c) {
    TrackerSettings s;
    s.descriptor_grid = c.grid;
    Times ours, baseline;
    cv::Mat grey;
    for (std::size_t t = 0; t < bench::target_pictures().size(); ++t) {
        Tracker tracker({picture_target(t, s)}, s);
        const auto sift =
            bench::plain_candidate(bench::read_picture(bench::target_pictures()[t].file),
                                   bench::Features::Sift, 1.0, false);
        for (const cv::Mat& frame : frames_of(t, Condition::SteepTilt, 12, 6)) {
            tracker.reset();
            double t0 = cpu_ms();
            tracker.process(frame, kDt);
            ours.add(cpu_ms() - t0);
            t0 = cpu_ms();
            cv::cvtColor(frame, grey, cv::COLOR_BGR2GRAY);
            sift->locate(grey);
            baseline.add(cpu_ms() - t0);
        }
    }
    std::printf("%-44s %8.1f %8.1f %8.1f %8.1f %7.2f\n",
                (std::string("detection, nothing tracked: ") + c.name).c_str(), ours.mean(),
                ours.p90(), baseline.mean(), baseline.p90(), ours.mean() / baseline.mean());
}

// Where the kept detection's time goes, on the same frames: the half-size
// frame's keypoints, their descriptors (the pyramid and the grid), the
// match and fit; the rest of a detection is the closer look at a small
// picture, the refinement and the appearance check.
void breakdown_rows() {
    const TrackerSettings s;
    Times keypoints, describing, theirs, matching, whole, count;
    cv::Mat grey, small;
    const auto sift = cv::SIFT::create(0, 3, s.sift_contrast);
    const GridDescriber describer(s.descriptor_grid);
    std::vector<cv::KeyPoint> kp;
    for (std::size_t t = 0; t < bench::target_pictures().size(); ++t) {
        Tracker tracker({picture_target(t, s)}, s);
        const Detector& d = tracker.detector();
        for (const cv::Mat& frame : frames_of(t, Condition::SteepTilt, 12, 6)) {
            cv::cvtColor(frame, grey, cv::COLOR_BGR2GRAY);
            cv::resize(grey, small, cv::Size(), s.frame_scale, s.frame_scale, cv::INTER_AREA);
            double t0 = cpu_ms();
            sift->detect(small, kp);
            keypoints.add(cpu_ms() - t0);
            count.add(double(kp.size()));
            t0 = cpu_ms();
            (void)describer.describe(DescriptorPyramid(small), kp);
            describing.add(cpu_ms() - t0);
            t0 = cpu_ms();
            cv::Mat sift_descriptors;
            sift->compute(small, kp, sift_descriptors);
            theirs.add(cpu_ms() - t0);
            const FrameFeatures f = d.extract(grey);
            t0 = cpu_ms();
            (void)d.detect(grey, f, {1}, false);
            matching.add(cpu_ms() - t0);
            tracker.reset();
            t0 = cpu_ms();
            tracker.process(frame, kDt);
            whole.add(cpu_ms() - t0);
        }
    }
    std::printf("%-44s %8.1f %8.1f   %.0f keypoints a frame\n", "  of which the frame's keypoints",
                keypoints.mean(), keypoints.p90(), count.mean());
    std::printf("%-44s %8.1f %8.1f\n", "  their descriptors (pyramid and grid)", describing.mean(),
                describing.p90());
    std::printf("%-44s %8.1f %8.1f\n", "  (SIFT's own descriptors of them)", theirs.mean(),
                theirs.p90());
    std::printf("%-44s %8.1f %8.1f\n", "  matching and fitting them", matching.mean(),
                matching.p90());
    std::printf("%-44s %8.1f %8.1f\n", "  the whole detection, timed again", whole.mean(),
                whole.p90());
}

void sequence_rows(Condition c, const char* name) {
    const TrackerSettings s;
    Times ours;
    int searched = 0;
    for (std::size_t t = 0; t < bench::target_pictures().size(); ++t) {
        Tracker tracker({picture_target(t, s)}, s);
        for (const cv::Mat& frame : frames_of(t, c, 60, 6)) {
            const double t0 = cpu_ms();
            const FrameResult& r = tracker.process(frame, kDt);
            ours.add(cpu_ms() - t0);
            searched += !r.targets[0].located;  // searched for in the whole frame, not found
        }
    }
    std::printf("%-44s %8.1f %8.1f %8s %8s %7s   frames not located: %d of %zu\n", name,
                ours.mean(), ours.p90(), "", "", "", searched, ours.ms.size());
}

void tracking_row() {
    const TrackerSettings s;
    Tracker tracker({picture_target(1, s)}, s);
    const auto frames = frames_of(1, Condition::HandShake, 60, 6);
    Times ours;
    int located = 0;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const double t0 = cpu_ms();
        located += tracker.process(frames[i], kDt).targets[0].located;
        if (i >= 5) ours.add(cpu_ms() - t0);  // found from frame 1: the rest is tracking
    }
    std::printf("%-44s %8.2f %8.2f %8s %8s %7s   located %d of %zu\n",
                "tracking a found target (graf1, hand shake)", ours.mean(), ours.p90(), "", "", "",
                located, frames.size());
}

void cache_row() {
    const auto dir = std::filesystem::temp_directory_path() / "arprint_tracking_cost_cache";
    std::filesystem::remove_all(dir);
    const FeatureCache cache(dir);
    const TrackerSettings s;
    std::uintmax_t bytes = 0;
    const auto& pictures = bench::target_pictures();
    for (const auto& p : pictures) {
        const auto file = bench::kDocData / p.file;
        cache.load(p.file, file, 0.2f, s);
        bytes += std::filesystem::file_size(cache.file_for(file));
    }
    std::filesystem::remove_all(dir);
    std::printf("feature cache: %.1f KB per target (%zu pictures)\n",
                double(bytes) / 1024.0 / double(pictures.size()), pictures.size());
}

}  // namespace

int main() {
    cv::setNumThreads(1);  // one core, as on the phone's tracking thread
    if (!bench::have_pictures()) {
        std::fprintf(stderr, "tracking_cost_bench: needs the opencv-doc package's pictures in %s\n",
                     bench::kDocData.c_str());
        return 1;
    }
    std::printf("CPU ms per frame, 640x480, %zu pictures\n", bench::target_pictures().size());
    std::printf("%-44s %8s %8s %8s %8s %7s\n", "", "mean", "p90", "SIFT", "SIFT p90", "ratio");
    for (const Candidate& c : kCandidates)
        detection_row(c);
    breakdown_rows();
    sequence_rows(Condition::Distance, "whole sequence: distance, 60 frames");
    sequence_rows(Condition::OutOfView, "whole sequence: out of view, 60 frames");
    tracking_row();
    cache_row();
    return 0;
}
