#pragma once
// Motion blur between a picture and a view of it.
//
// A frame taken while the camera sweeps is smeared along the sweep; KLT
// between the sharp model and a smeared view of it pulls points along the
// smear, and a refinement against it lands several pixels off. The smear
// is estimated from the view warped into the model's pixels: its gradients
// are weaker across the direction of the smear than the model's, and the
// length is the line blur of the model that brings it nearest to the view.
// The refinement then compares the view with the model smeared the same way.

#include <optional>

#include <opencv2/core.hpp>

namespace tracking {

struct Smear {
    double angle_deg = 0;  // direction of the smear in model pixels
    double length = 0;     // model pixels
};

// The smear of `view` (the frame warped into the model's pixels and
// brightness-matched to it) against `model`, both CV_8U of one size; `mask`
// (optional) marks the view's valid pixels. Nothing when the view is not
// smeared noticeably. `seen_side` is the picture's longer side as the frame
// shows it, in frame pixels.
std::optional<Smear> estimate_smear(const cv::Mat& model, const cv::Mat& view, const cv::Mat& mask,
                                    double seen_side);

// The direction in which a whole frame is smeared, if it is. A smear
// takes away the fine detail along its direction and keeps it across: the
// frame's gradient energy at a fine scale against a coarser one falls
// along the smear and not across it, whereas clutter whose edges mostly
// run one way (a shelf) is anisotropic at both scales alike.
struct FrameSmear {
    double angle_deg = 0;  // frame pixels, 0 along x, increasing toward y
};
std::optional<FrameSmear> frame_smear(const cv::Mat& grey);

// `image` blurred along a line of the smear's length and direction.
void smear(const cv::Mat& image, const Smear& s, cv::Mat& out);

}  // namespace tracking
