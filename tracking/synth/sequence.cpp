#include "tracking/synth/sequence.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <opencv2/imgproc.hpp>

namespace tracking::synth {

std::string_view condition_name(Condition c) {
    switch (c) {
        case Condition::Static:
            return "static";
        case Condition::Scale:
            return "scale";
        case Condition::Rotation:
            return "rotation";
        case Condition::Perspective:
            return "perspective";
        case Condition::MotionBlur:
            return "motion_blur";
        case Condition::Noise:
            return "noise";
        case Condition::Lighting:
            return "lighting";
        case Condition::Occlusion:
            return "occlusion";
        case Condition::OutOfView:
            return "out_of_view";
        case Condition::TargetFree:
            return "target_free";
    }
    return "?";
}

namespace {

cv::Scalar colour(cv::RNG& rng) {
    return {double(rng.uniform(0, 256)), double(rng.uniform(0, 256)), double(rng.uniform(0, 256))};
}

cv::Point point(cv::RNG& rng, cv::Size s) {
    return {rng.uniform(0, s.width), rng.uniform(0, s.height)};
}

// How the picture sits in one frame: where its centre is (pixels), how wide
// it looks (pixels), turned in its plane and tilted about its vertical axis.
struct Placement {
    cv::Point2d centre;
    double width;
    double roll_deg = 0;
    double tilt_deg = 0;
};

// Projects the picture's corners through a pinhole camera (focal length of
// a 60 degree field of view) for the placement.
Quad project_corners(const Placement& p, cv::Size picture, cv::Size frame) {
    const double f = (frame.width / 2.0) / std::tan(std::numbers::pi / 6.0);
    const double aspect = double(picture.height) / picture.width;
    const double distance = f / p.width;  // a picture of width 1 looks p.width px wide
    const double roll = p.roll_deg * std::numbers::pi / 180.0;
    const double tilt = p.tilt_deg * std::numbers::pi / 180.0;
    const cv::Point2d local[4] = {
        {-0.5, -0.5 * aspect}, {0.5, -0.5 * aspect}, {0.5, 0.5 * aspect}, {-0.5, 0.5 * aspect}};
    Quad q;
    for (std::size_t i = 0; i < 4; ++i) {
        const double x = local[i].x * std::cos(roll) - local[i].y * std::sin(roll);
        const double y = local[i].x * std::sin(roll) + local[i].y * std::cos(roll);
        const double X = x * std::cos(tilt), Z = distance + x * std::sin(tilt);
        q[i] = cv::Point2f(static_cast<float>(p.centre.x + f * X / Z),
                           static_cast<float>(p.centre.y + f * y / Z));
    }
    return q;
}

}  // namespace

cv::Mat make_picture(cv::Size size, std::uint64_t seed) {
    cv::RNG rng(seed * 7919 + 17);
    cv::Mat img(size, CV_8UC3);
    const cv::Scalar a = colour(rng), b = colour(rng);
    for (int y = 0; y < size.height; ++y)
        img.row(y).setTo(a + (b - a) * (double(y) / size.height));
    const int n = size.area() / 2500 + 20;
    for (int i = 0; i < n; ++i) {
        const int r = rng.uniform(4, std::max(6, size.width / 10));
        switch (rng.uniform(0, 4)) {
            case 0:
                cv::circle(img, point(rng, size), r, colour(rng), cv::FILLED, cv::LINE_AA);
                break;
            case 1:
                cv::rectangle(img, cv::Rect(point(rng, size), cv::Size(r, rng.uniform(4, 2 * r))),
                              colour(rng), cv::FILLED);
                break;
            case 2:
                cv::line(img, point(rng, size), point(rng, size), colour(rng), rng.uniform(1, 4),
                         cv::LINE_AA);
                break;
            default:
                cv::putText(img, std::string(1, char('A' + rng.uniform(0, 26))), point(rng, size),
                            cv::FONT_HERSHEY_SIMPLEX, r / 12.0 + 0.5, colour(rng), 2, cv::LINE_AA);
        }
    }
    return img;
}

cv::Mat make_background(cv::Size size, std::uint64_t seed) {
    cv::RNG rng(seed * 104729 + 3);
    cv::Mat img(size, CV_8UC3, colour(rng) * 0.5);
    for (int i = 0; i < 60; ++i) {
        const cv::Point c = point(rng, size);
        cv::ellipse(img, c, cv::Size(rng.uniform(10, 90), rng.uniform(10, 60)), rng.uniform(0, 180),
                    0, 360, colour(rng) * 0.8, cv::FILLED, cv::LINE_AA);
    }
    for (int i = 0; i < 40; ++i)
        cv::line(img, point(rng, size), point(rng, size), colour(rng), rng.uniform(1, 3),
                 cv::LINE_AA);
    cv::GaussianBlur(img, img, cv::Size(3, 3), 0);
    return img;
}

Sequence::Sequence(cv::Mat picture, Condition condition, int frames, cv::Size size,
                   std::uint64_t seed)
    : picture_(std::move(picture)),
      background_(make_background(size, seed)),
      condition_(condition),
      frames_(std::max(1, frames)),
      size_(size),
      seed_(seed) {}

SynthFrame Sequence::frame(int i) const {
    const double t = frames_ > 1 ? double(i) / (frames_ - 1) : 0.0;
    const cv::Point2d centre(size_.width / 2.0, size_.height / 2.0);
    // A slow hand-held wobble under every moving condition.
    const cv::Point2d wobble(12 * std::sin(2 * std::numbers::pi * t), 8 * std::sin(3 * t));
    Placement p{centre + wobble, size_.width * 0.5};
    double blur = 0, noise = 3, gain = 1;
    double occluded = 0;
    switch (condition_) {
        case Condition::Static:
            p.centre = centre;
            break;
        case Condition::Scale:
            p.width = size_.width * (0.25 + 0.55 * t);
            break;
        case Condition::Rotation:
            p.roll_deg = 360 * t;
            break;
        case Condition::Perspective:
            p.tilt_deg = 60 * t;
            break;
        case Condition::MotionBlur:
            p.centre.x = centre.x + 120 * std::sin(4 * std::numbers::pi * t);
            blur = 6 + 10 * std::abs(std::cos(4 * std::numbers::pi * t));
            break;
        case Condition::Noise:
            noise = 8 + 17 * t;
            break;
        case Condition::Lighting:
            gain = t < 0.5 ? 1.0 - 1.2 * t : 0.4 + 2.4 * (t - 0.5);
            break;
        case Condition::Occlusion:
            occluded = 0.5 * t;
            break;
        case Condition::OutOfView: {
            // Outside on the left, in the middle from 40 % of the way, half out
            // on the right at the end.
            const double in = std::min(1.0, t / 0.4);
            const double out = t > 0.7 ? (t - 0.7) / 0.3 : 0.0;
            p.centre.x = -p.width + (centre.x + p.width) * in + (size_.width / 2.0) * out;
            break;
        }
        case Condition::TargetFree:
            break;
    }

    SynthFrame out;
    out.image = background_.clone();
    if (condition_ != Condition::TargetFree) {
        const Quad q = project_corners(p, picture_.size(), size_);
        const float w = static_cast<float>(picture_.cols), h = static_cast<float>(picture_.rows);
        const cv::Point2f src[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
        const cv::Mat H = cv::getPerspectiveTransform(src, q.data());
        cv::Mat warped, mask;
        cv::warpPerspective(picture_, warped, H, size_, cv::INTER_LINEAR, cv::BORDER_CONSTANT);
        cv::warpPerspective(cv::Mat(picture_.size(), CV_8U, cv::Scalar(255)), mask, H, size_,
                            cv::INTER_LINEAR, cv::BORDER_CONSTANT);
        warped.copyTo(out.image, mask > 127);
        if (occluded > 0) {
            // A hand-coloured block over the picture's right part.
            std::vector<cv::Point> block;
            for (const auto& c : {q[1], q[2]})
                block.emplace_back(c);
            const auto along = [&](std::size_t a, std::size_t b) {
                return cv::Point(q[a] + (q[b] - q[a]) * static_cast<float>(1 - occluded));
            };
            block.push_back(along(3, 2));
            block.insert(block.begin(), along(0, 1));
            cv::fillConvexPoly(out.image, block, cv::Scalar(90, 120, 170), cv::LINE_AA);
        }
        out.truth = q;
        const cv::Rect2f frame_box(0, 0, float(size_.width), float(size_.height));
        out.fully_visible =
            std::all_of(q.begin(), q.end(), [&](cv::Point2f c) { return frame_box.contains(c); });
    }
    if (blur > 0) {
        const int k = static_cast<int>(blur) | 1;
        cv::Mat kernel = cv::Mat::zeros(k, k, CV_32F);
        kernel.row(k / 2).setTo(1.0f / float(k));
        cv::filter2D(out.image, out.image, -1, kernel);
    }
    if (gain != 1) out.image.convertTo(out.image, -1, gain, 0);
    cv::Mat n(size_, CV_16SC3);
    cv::RNG rng(seed_ * 31 + static_cast<std::uint64_t>(i));
    rng.fill(n, cv::RNG::NORMAL, 0, noise);
    cv::Mat noisy;
    out.image.convertTo(noisy, CV_16SC3);
    noisy += n;
    noisy.convertTo(out.image, CV_8UC3);
    return out;
}

}  // namespace tracking::synth
