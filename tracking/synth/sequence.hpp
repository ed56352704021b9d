#pragma once
// Synthetic camera sequences with exact ground truth: a target picture
// projected over a cluttered background by a known homography per frame,
// under one condition at a time. The bench measures the tracker on them and
// `make_sequence` writes them out as frames plus corners.
//
// Everything is drawn from a seed, so a sequence is the same on every run.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include <opencv2/core.hpp>

#include "tracking/target_model.hpp"

namespace tracking::synth {

enum class Condition {
    Static,       // still, with sensor noise: for jitter
    Scale,        // from a quarter of the frame's width to most of it
    Rotation,     // a full turn in the picture's plane
    Perspective,  // tilted up to 60 degrees
    MotionBlur,   // fast sideways motion, blurred along it
    Noise,        // strong sensor noise
    Lighting,     // dimmed to 40 % and brightened to 160 %
    Occlusion,    // a growing block covers up to half the picture
    OutOfView,    // slides in from outside, then half out again
    TargetFree,   // the background alone
    Distance,     // from a tenth of the frame's width to 60 %
    SteepTilt,    // tilted up to 70 degrees while turning in its plane
    HandShake,    // held still by a hand: a few pixels of shake every frame
};

inline constexpr Condition kAllConditions[] = {
    Condition::Static,     Condition::Scale,      Condition::Rotation, Condition::Perspective,
    Condition::MotionBlur, Condition::Noise,      Condition::Lighting, Condition::Occlusion,
    Condition::OutOfView,  Condition::TargetFree, Condition::Distance, Condition::SteepTilt,
    Condition::HandShake};

std::string_view condition_name(Condition c);

// A printed-picture-like texture: gradients, shapes and lines.
cv::Mat make_picture(cv::Size size, std::uint64_t seed);
// Clutter for behind the picture, drawn differently from pictures.
cv::Mat make_background(cv::Size size, std::uint64_t seed);

// How the scene is filmed. The default is the plain look: a generated
// background, the picture at half the frame's width, drawn straight into
// the frame. With `camera` set the frame is rendered as a camera sees it:
// at twice the size and area-averaged down (no aliasing), with lens blur,
// vignetting, a gain that drifts, sensor noise and JPEG compression, and
// the occluder cut from the background photograph.
struct Look {
    cv::Mat background;  // a photograph (BGR), scaled to cover the frame; empty: generated
    bool camera = false;
    double width = 0.5;  // the picture's width as a share of the frame's
};

struct SynthFrame {
    cv::Mat image;              // BGR
    std::optional<Quad> truth;  // the picture's corners; none when absent
    bool fully_visible = false;
};

class Sequence {
public:
    Sequence(cv::Mat picture, Condition condition, int frames = 90,
             cv::Size size = cv::Size(640, 480), std::uint64_t seed = 1, Look look = {});
    int size() const { return frames_; }
    SynthFrame frame(int i) const;

private:
    struct Shot;  // one frame's placement and effects
    Shot shot(int i) const;
    void film(SynthFrame& out, const Shot& s, int i) const;
    void cover_part(cv::Mat& image, const Quad& q, double share) const;

    cv::Mat picture_;
    Look look_;
    cv::Mat background_;
    Condition condition_;
    int frames_;
    cv::Size size_;
    std::uint64_t seed_;
};

}  // namespace tracking::synth
