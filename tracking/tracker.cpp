#include "tracking/tracker.hpp"

#include <algorithm>

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>

#include "tracking/quad.hpp"
#include "tracking/smear.hpp"

namespace tracking {

namespace {

// KLT points closer than this to the frame's border are dropped.
constexpr float kBorder = 8.0f;
// Region searched again around a quad that tracking lost: its box grown by a quarter.
constexpr double kRegionMargin = 0.25;
// 11 x 11 costs half of 15 x 15 per point and holds the same precision on
// the bench's sequences; the pyramid's three levels carry fast motion.
const cv::Size kKltWindow(11, 11);
constexpr int kKltLevels = 3;
const cv::TermCriteria kKltCriteria(cv::TermCriteria::COUNT | cv::TermCriteria::EPS, 30, 0.01);
// A tracked pose's refinement that moves the quad's corners by at most this
// (3 px and 3 % of its side, on average) is kept as it is: the correction
// of a pixel or two of drift. Measured on the bench, 2 px + 2 % refuses true
// corrections under steep tilt, 5 px + 5 % lets a half-covered picture's
// refinements drift.
constexpr double kSmallCorrectionPx = 3.0;
constexpr double kSmallCorrectionShare = 0.03;
// Two pictures do not lie in one place: a detection whose quad shares more
// than this of the smaller one's area with a located target's is that
// target seen again (a look-alike picture matches it well enough).
constexpr double kMaxOverlap = 0.5;
// The tracked points' reprojection threshold, frame pixels.
constexpr double kTrackRansacPx = 3.0;
// Targets matched against smeared copies of them in one frame.
constexpr std::size_t kSmearedTargets = 2;

// Into `grey`'s own buffer when it has the size already: a frame's buffers
// are reused from frame to frame instead of allocated anew.
void grey_of(const cv::Mat& frame, cv::Mat& grey) {
    if (frame.channels() == 1) {
        frame.copyTo(grey);
    } else {
        cv::cvtColor(frame, grey, frame.channels() == 4 ? cv::COLOR_BGRA2GRAY : cv::COLOR_BGR2GRAY);
    }
}

}  // namespace

Tracker::Tracker(std::vector<TargetModel> models, TrackerSettings settings, Camera camera,
                 IndexKind index)
    : models_(std::move(models)),
      settings_(settings),
      camera_(std::move(camera)),
      detector_(models_, settings_, index),
      refiner_(models_),
      appearance_(models_),
      smeared_(models_, settings_),
      tracks_(models_.size()) {
    for (auto& t : tracks_)
        t.filter = QuadFilter(settings_.filter);
}

void Tracker::reset() {
    for (auto& t : tracks_) {
        t = Track{};
        t.filter = QuadFilter(settings_.filter);
    }
    previous_.release();
    previous_pyramid_.clear();
    since_detection_ = 0;
}

namespace {

// Why a frame cannot be searched; empty when it can.
std::string frame_problem(const cv::Mat& frame) {
    if (frame.empty()) return "empty frame";
    if (frame.depth() != CV_8U ||
        (frame.channels() != 1 && frame.channels() != 3 && frame.channels() != 4))
        return "expected an 8-bit grey or colour frame";
    if (std::min(frame.cols, frame.rows) < kMinFrameSide)
        return "frame of " + std::to_string(frame.cols) + "x" + std::to_string(frame.rows) +
               " pixels is too small to search (expected at least " +
               std::to_string(kMinFrameSide) + " on each side)";
    return "";
}

}  // namespace

const FrameResult& Tracker::process(const cv::Mat& frame, double dt) {
    result_.targets.assign(models_.size(), TargetResult{});
    result_.error = frame_problem(frame);
    cv::Mat& grey = grey_;
    if (result_.error.empty()) {
        try {
            grey_of(frame, grey);
            track_and_detect(grey);
        } catch (const cv::Exception& e) {
            // OpenCV refusing an input we did not foresee: a miss, not a crash.
            result_.error = std::string("OpenCV: ") + e.what();
        }
    }
    if (!result_.error.empty()) {
        for (auto& t : tracks_)
            t.located = false;
        previous_.release();
        previous_pyramid_.clear();
        grey.release();
    }
    for (std::size_t t = 0; t < tracks_.size(); ++t)
        report(t, grey.size(), dt);
    std::swap(previous_, grey_);  // this frame is the next one's previous; its buffer is reused
    return result_;
}

void Tracker::track_and_detect(const cv::Mat& grey) {
    if (!previous_.empty() && previous_.size() != grey.size()) {
        for (auto& t : tracks_)
            t.located = false;  // a new camera size: nothing carries over
        previous_.release();
        previous_pyramid_.clear();
    }
    const bool following =
        settings_.track && !previous_.empty() &&
        std::any_of(tracks_.begin(), tracks_.end(), [](const Track& t) { return t.located; });
    std::vector<cv::Mat>& pyramid = pyramid_;
    if (following) {
        // Each frame's pyramid is built once, for all targets, and serves as
        // the next frame's previous one.
        if (previous_pyramid_.empty()) {
            exposure_.restart();
            exposure_.level(previous_, levelled_);
            cv::buildOpticalFlowPyramid(levelled_, previous_pyramid_, kKltWindow, kKltLevels);
        }
        exposure_.level(grey, levelled_);
        cv::buildOpticalFlowPyramid(levelled_, pyramid, kKltWindow, kKltLevels);
    } else {
        pyramid.clear();
    }
    for (std::size_t t = 0; t < tracks_.size(); ++t) {
        if (!tracks_[t].located) continue;
        if (following) {
            follow(t, grey, pyramid);
        } else {
            tracks_[t].located = false;  // the baseline detects every frame
        }
    }
    detect_missing(grey);
    // Empty when nothing was followed: built on demand. The swap keeps both
    // pyramids' buffers for reuse.
    std::swap(previous_pyramid_, pyramid);
}

void Tracker::follow(std::size_t t, const cv::Mat& grey, const std::vector<cv::Mat>& pyramid) {
    Track& tr = tracks_[t];
    if (move_points(t, pyramid)) {
        // Refine on schedule, and early when a quarter of the points seeded
        // have gone: a fast turn or an occluder thins them out, and the fit
        // left to the rest drifts.
        const bool thin = tr.frame_points.size() * 4 < tr.seeded * 3;
        if (++tr.since_refine >= settings_.refine_interval || thin) {
            tr.since_refine = 0;
            if (const auto r = refiner_.refine(t, grey, tr.h, RefineFrom::Tracking)) {
                if (sane_quad(project(*r, models_[t].corners()), settings_.min_quad_side) &&
                    plausible_correction(t, grey, tr.h, *r))
                    seed(t, *r, grey.size());
            }
        }
        // Points that slid off a small picture, or along an occluder's edge,
        // still agree with each other: the frame under the quad must still
        // look like the picture.
        if (looks_like_target(t, grey, tr.h)) return;
    }
    const cv::Rect region =
        region_around(project(tr.h, models_[t].corners()), kRegionMargin, grey.size());
    tr.located = false;
    if (const auto d = detector_.detect_in_region(t, grey, region)) place(t, d->h, grey);
}

bool Tracker::plausible_correction(std::size_t t, const cv::Mat& grey, const cv::Matx33d& tracked,
                                   const cv::Matx33d& refined) {
    const Quad before = project(tracked, models_[t].corners());
    const Quad after = project(refined, models_[t].corners());
    if (mean_corner_error(before, after) <=
        kSmallCorrectionPx + kSmallCorrectionShare * mean_side(before))
        return true;
    return appearance_.agreement(t, grey, refined) >= appearance_.agreement(t, grey, tracked);
}

bool Tracker::looks_like_target(std::size_t t, const cv::Mat& grey, const cv::Matx33d& h) {
    return appearance_.agreement(t, grey, h) >= settings_.min_agreement;
}

bool Tracker::move_points(std::size_t t, const std::vector<cv::Mat>& pyramid) {
    Track& tr = tracks_[t];
    // A hand-held camera keeps moving the way it moved: the points start
    // where the last frame's motion takes them, which keeps a fast turn or
    // sweep within the pyramid's reach.
    std::vector<cv::Point2f> next;
    cv::perspectiveTransform(tr.frame_points, next, cv::Matx33f(tr.motion));
    std::vector<unsigned char> status;
    std::vector<float> err;
    cv::calcOpticalFlowPyrLK(previous_pyramid_, pyramid, tr.frame_points, next, status, err,
                             kKltWindow, kKltLevels, kKltCriteria, cv::OPTFLOW_USE_INITIAL_FLOW);
    const float worst = mismatch_limit(err, status);
    std::vector<cv::Point2f> src, dst;
    for (std::size_t i = 0; i < next.size(); ++i) {
        if (!status[i] || err[i] > worst) continue;
        src.push_back(tr.model_points[i]);
        dst.push_back(next[i]);
    }
    if (static_cast<int>(src.size()) < settings_.min_track_inliers) return false;
    std::vector<unsigned char> mask;
    const cv::Mat h = cv::findHomography(src, dst, cv::RANSAC, kTrackRansacPx, mask, 500, 0.995);
    if (h.empty() || cv::countNonZero(mask) < settings_.min_track_inliers ||
        !sane_quad(project(cv::Matx33d(h), models_[t].corners()), settings_.min_quad_side))
        return false;
    tr.motion = cv::Matx33d(h) * tr.h.inv();
    tr.h = cv::Matx33d(h);
    tr.model_points.clear();
    tr.frame_points.clear();
    for (std::size_t i = 0; i < mask.size(); ++i) {
        if (!mask[i]) continue;
        tr.model_points.push_back(src[i]);
        tr.frame_points.push_back(dst[i]);
    }
    return true;
}

void Tracker::detect_missing(const cv::Mat& grey) {
    std::vector<char> wanted(models_.size(), 0);
    int located = 0;
    for (std::size_t t = 0; t < tracks_.size(); ++t) {
        if (tracks_[t].located) {
            ++located;
        } else {
            wanted[t] = 1;
        }
    }
    const int room = settings_.max_tracked - located;
    if (room <= 0 || std::none_of(wanted.begin(), wanted.end(), [](char w) { return w != 0; }))
        return;
    // While something is tracked, the others are searched for in every
    // `detect_interval`-th frame only, so tracking keeps its speed.
    ++since_detection_;
    if (located > 0 && since_detection_ < settings_.detect_interval) return;
    since_detection_ = 0;
    const FrameFeatures features = detector_.extract(grey);
    const auto found = detector_.detect(grey, features, wanted, located == 0);
    // The best supported detections take the free places.
    std::vector<std::size_t> order;
    for (std::size_t t = 0; t < found.size(); ++t)
        if (found[t]) order.push_back(t);
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return found[a]->inliers > found[b]->inliers; });
    if (static_cast<int>(order.size()) > room) order.resize(static_cast<std::size_t>(room));
    for (std::size_t t : order)
        place(t, found[t]->h, grey);
    if (located == 0) look_through_smear(grey, features, wanted);
}

void Tracker::look_through_smear(const cv::Mat& grey, const FrameFeatures& features,
                                 const std::vector<char>& wanted) {
    if (std::any_of(tracks_.begin(), tracks_.end(), [](const Track& t) { return t.located; }))
        return;
    const auto s = frame_smear(grey);
    if (!s) return;
    // A few targets a frame, in turn, so that the look's cost does not grow
    // with the number loaded.
    for (std::size_t k = 0, tried = 0; k < models_.size() && tried < kSmearedTargets; ++k) {
        const std::size_t t = (next_smeared_ + k) % models_.size();
        if (!wanted[t]) continue;
        ++tried;
        if (const auto d = smeared_.look(t, features, s->angle_deg, detector_)) {
            place(t, d->h, grey);
            if (tracks_[t].located) break;
        }
    }
    next_smeared_ = (next_smeared_ + kSmearedTargets) % models_.size();
}

void Tracker::place(std::size_t t, const cv::Matx33d& detected, const cv::Mat& grey) {
    cv::Matx33d h = detected;
    if (const auto r = refiner_.refine(t, grey, detected, RefineFrom::Detection)) {
        if (sane_quad(project(*r, models_[t].corners()), settings_.min_quad_side)) h = *r;
    }
    // Matches that agree on a wrong place (a turn of a near-symmetric
    // picture, look-alike clutter) are refused here.
    if (!looks_like_target(t, grey, h) || taken_by_another(t, project(h, models_[t].corners())))
        return;
    seed(t, h, grey.size());
    tracks_[t].motion = cv::Matx33d::eye();  // a detection says nothing of how the picture moves
}

bool Tracker::taken_by_another(std::size_t t, const Quad& q) const {
    for (std::size_t u = 0; u < tracks_.size(); ++u)
        if (u != t && tracks_[u].located &&
            overlap_share(q, project(tracks_[u].h, models_[u].corners())) > kMaxOverlap)
            return true;
    return false;
}

void Tracker::seed(std::size_t t, const cv::Matx33d& h, cv::Size frame) {
    Track& tr = tracks_[t];
    tr.located = true;
    tr.h = h;
    tr.since_refine = 0;
    tr.model_points.clear();
    tr.frame_points.clear();
    const cv::Rect2f inside(kBorder, kBorder, float(frame.width) - 2 * kBorder,
                            float(frame.height) - 2 * kBorder);
    for (const auto& p : models_[t].track_points) {
        const cv::Point2f q = project(h, p);
        if (!inside.contains(q)) continue;
        tr.model_points.push_back(p);
        tr.frame_points.push_back(q);
    }
    tr.seeded = tr.frame_points.size();
}

void Tracker::report(std::size_t t, cv::Size frame, double dt) {
    Track& tr = tracks_[t];
    TargetResult& out = result_.targets[t];
    if (tr.located) {
        tr.misses = 0;
        if (++tr.good >= settings_.found_after) tr.found = true;
    } else {
        tr.good = 0;
        if (++tr.misses >= settings_.lost_after && tr.found) {
            tr.found = false;
            tr.filter.reset();
        }
    }
    out.state = tr.found ? TargetState::Found : TargetState::Lost;
    out.located = tr.located;
    if (!tr.located) return;
    const TargetModel& m = models_[t];
    out.points = static_cast<int>(tr.frame_points.size());
    out.corners = project(tr.h * m.original_to_model(), m.original_corners());
    if (tr.found && settings_.filter.enabled) {
        std::array<float, 8> xy;
        for (std::size_t i = 0; i < 4; ++i)
            xy[2 * i] = out.corners[i].x, xy[2 * i + 1] = out.corners[i].y;
        xy = tr.filter.filter(xy, dt);
        for (std::size_t i = 0; i < 4; ++i)
            out.corners[i] = {xy[2 * i], xy[2 * i + 1]};
    }
    out.pose = camera_.pose(out.corners, m.width_m, m.height_m(), frame);
}

}  // namespace tracking
