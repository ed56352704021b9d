/*
 * Renders synthetic test frames whose picture corners are known exactly. For each frame index a
 * placement and a set of effects are worked out first, then the picture is projected over the
 * background, and blur, gain and noise are laid on top in the order a camera would add them. The
 * true corners come from the same projection that draws the picture, so they need no measuring.
 * Random draws are seeded from the sequence's seed and, for per-frame effects, the frame index.
 * Rendering changes no member, so frames can be asked for in any order and repeated.
 */
#include "tracking/synth/sequence.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace tracking::synth {

// The views point at string literals and so stay valid for the program's life. There is no default
// label, which lets a compiler warn when a new condition has no name; a value outside the enum
// gives "?".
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
        case Condition::Distance:
            return "distance";
        case Condition::SteepTilt:
            return "steep_tilt";
        case Condition::HandShake:
            return "hand_shake";
    }
    return "?";
}

namespace {

// The braces fix the order of the three draws from left to right, so a given generator state gives
// one colour. The upper bound of uniform is exclusive, hence 256.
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
    // Width as it looks when square to the camera. A tilt narrows the drawn picture below this.
    double width;
    double roll_deg = 0;
    double tilt_deg = 0;
};

// Projects the picture's corners through a pinhole camera (focal length of
// a 60 degree field of view) for the placement.
Quad project_corners(const Placement& p, cv::Size picture, cv::Size frame) {
    // Half the frame spans 30 degrees: a 640 px wide frame gives f = 320 / tan 30 = 554 px.
    const double f = (frame.width / 2.0) / std::tan(std::numbers::pi / 6.0);
    const double aspect = double(picture.height) / picture.width;
    const double distance = f / p.width;  // a picture of width 1 looks p.width px wide
    const double roll = p.roll_deg * std::numbers::pi / 180.0;
    const double tilt = p.tilt_deg * std::numbers::pi / 180.0;
    const cv::Point2d local[4] = {
        {-0.5, -0.5 * aspect}, {0.5, -0.5 * aspect}, {0.5, 0.5 * aspect}, {-0.5, 0.5 * aspect}};
    Quad q;
    for (std::size_t i = 0; i < 4; ++i) {
        // The roll is applied in the picture's own plane before the tilt, so the tilt axis stays
        // vertical in the frame whatever the roll.
        const double x = local[i].x * std::cos(roll) - local[i].y * std::sin(roll);
        const double y = local[i].x * std::sin(roll) + local[i].y * std::cos(roll);
        // A positive tilt moves the right side away. At 60 degrees and width 320 in a 640 px
        // frame, distance is 1.73, so the right edge has Z = 2.17 and lands 64 px right of the
        // centre, while the left has Z = 1.30 and lands 107 px left. Z must stay positive, which
        // limits how wide a tilted picture may be.
        const double X = x * std::cos(tilt), Z = distance + x * std::sin(tilt);
        // The centre is added after the division by Z, so moving the picture shifts it in the
        // frame without changing its perspective.
        q[i] = cv::Point2f(static_cast<float>(p.centre.x + f * X / Z),
                           static_cast<float>(p.centre.y + f * y / Z));
    }
    return q;
}

}  // namespace

cv::Mat make_picture(cv::Size size, std::uint64_t seed) {
    // Multiplier and offset differ from those in make_background, so one seed gives the two images
    // different random streams.
    cv::RNG rng(seed * 7919 + 17);
    cv::Mat img(size, CV_8UC3);
    const cv::Scalar a = colour(rng), b = colour(rng);
    for (int y = 0; y < size.height; ++y)
        img.row(y).setTo(a + (b - a) * (double(y) / size.height));
    // The number of shapes grows with the area to keep the texture about equally dense: 640x480
    // gives 122 + 20 = 142. The 20 keeps small pictures from being bare.
    const int n = size.area() / 2500 + 20;
    for (int i = 0; i < n; ++i) {
        // The max keeps the range from being empty for narrow pictures, where r is then 4 or 5.
        // With r at least 4, the rectangle's range 4 to 2 * r is not empty either.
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
    // Starts at half brightness, with the ellipses dimmed to 0.8.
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

namespace {

// A photograph scaled and cropped to cover `size` (its centre kept).
cv::Mat cover(const cv::Mat& photo, cv::Size size) {
    // The larger ratio makes both sides reach the frame: a 4000x2000 photo for 640x480 takes 0.24,
    // not 0.16, becomes 960x480 and loses 160 px left and right.
    const double scale =
        std::max(double(size.width) / photo.cols, double(size.height) / photo.rows);
    cv::Mat scaled;
    cv::resize(photo, scaled, cv::Size(), scale, scale,
               scale < 1 ? cv::INTER_AREA : cv::INTER_CUBIC);
    const cv::Rect crop((scaled.cols - size.width) / 2, (scaled.rows - size.height) / 2, size.width,
                        size.height);
    // The clone frees the result from the larger scaled buffer it would otherwise keep alive.
    return scaled(crop).clone();
}

cv::Mat line_blur(const cv::Mat& image, double length, double angle_deg) {
    // The kernel's side must be odd to have a middle pixel, or the smear would shift the image off
    // its true corners. A length of 16 gives 17, and 1.5 gives 3.
    const int k = std::max(3, static_cast<int>(length) | 1);
    cv::Mat kernel = cv::Mat::zeros(k, k, CV_32F);
    const double a = angle_deg * std::numbers::pi / 180.0;
    const cv::Point2d c(k / 2, k / 2), d(std::cos(a) * length / 2.0, std::sin(a) * length / 2.0);
    cv::line(kernel, c - d, c + d, cv::Scalar(1.0), 1, cv::LINE_AA);
    kernel.at<float>(k / 2, k / 2) += 1.0f;  // never empty, however short the smear
    // Weights summing to 1 keep the brightness. For length 16 at angle 0 the line has 17 ones and
    // the centre one more, so the sum is 18.
    kernel /= cv::sum(kernel)[0];
    cv::Mat out;
    cv::filter2D(image, out, -1, kernel);
    return out;
}

// Darker toward the corners, as a phone's lens is: 35 % at the corners.
void vignette(cv::Mat& image) {
    cv::Mat gain(image.size(), CV_32F);
    // r2 is the squared distance from centre to corner, so the gain falls from 1 to 0.65. The
    // middle of a 640x480 frame's right edge gets 1 - 0.35 * 0.64 = 0.78.
    const double cx = image.cols / 2.0, cy = image.rows / 2.0, r2 = cx * cx + cy * cy;
    for (int y = 0; y < image.rows; ++y)
        for (int x = 0; x < image.cols; ++x)
            gain.at<float>(y, x) =
                static_cast<float>(1.0 - 0.35 * ((x - cx) * (x - cx) + (y - cy) * (y - cy)) / r2);
    cv::Mat f;
    image.convertTo(f, CV_32FC3);
    cv::Mat g3;
    cv::merge(std::vector<cv::Mat>{gain, gain, gain}, g3);
    f = f.mul(g3);
    f.convertTo(image, CV_8UC3);
}

}  // namespace

// Members are initialised in the order the class declares them, and look_ must stay declared
// before background_, whose initialiser reads it. At least one frame is kept, even for a zero or
// negative count.
Sequence::Sequence(cv::Mat picture, Condition condition, int frames, cv::Size size,
                   std::uint64_t seed, Look look)
    : picture_(std::move(picture)),
      look_(std::move(look)),
      background_(look_.background.empty() ? make_background(size, seed)
                                           : cover(look_.background, size)),
      condition_(condition),
      frames_(std::max(1, frames)),
      size_(size),
      seed_(seed) {}

struct Sequence::Shot {
    Placement p;
    // Blur is a length in pixels and its angle is in degrees; noise is a standard deviation in
    // grey levels, gain a factor, and occluded a share of the picture's width.
    double blur = 0, blur_angle = 0, noise = 3, gain = 1, occluded = 0;
};

Sequence::Shot Sequence::shot(int i) const {
    // Runs from 0 on the first frame to 1 on the last; a single frame takes 0 instead of dividing
    // by zero.
    const double t = frames_ > 1 ? double(i) / (frames_ - 1) : 0.0;
    const cv::Point2d centre(size_.width / 2.0, size_.height / 2.0);
    // A slow hand-held wobble under every moving condition.
    const cv::Point2d wobble(12 * std::sin(2 * std::numbers::pi * t), 8 * std::sin(3 * t));
    Shot s{Placement{centre + wobble, size_.width * look_.width}};
    Placement& p = s.p;
    switch (condition_) {
        case Condition::Static:
            p.centre = centre;
            break;
        case Condition::Scale:
            p.width = size_.width * (0.25 + 0.55 * t);
            break;
        case Condition::Distance:
            p.width = size_.width * (0.10 + 0.50 * t);
            break;
        case Condition::Rotation:
            p.roll_deg = 360 * t;
            break;
        case Condition::Perspective:
            p.tilt_deg = 60 * t;
            break;
        case Condition::SteepTilt:
            p.tilt_deg = 70 * t;
            p.roll_deg = 40 * std::sin(2 * std::numbers::pi * t);
            break;
        case Condition::MotionBlur:
            p.centre.x = centre.x + 120 * std::sin(4 * std::numbers::pi * t);
            // The smear follows the speed of the sideways swing: the cosine is the sine's
            // derivative, so blur is 16 px when passing the middle and 6 px at the turning points.
            s.blur = 6 + 10 * std::abs(std::cos(4 * std::numbers::pi * t));
            break;
        case Condition::Noise:
            s.noise = 8 + 17 * t;
            break;
        case Condition::Lighting:
            // Falls from 1.0 to 0.4 at half way, then rises to 1.6; both branches meet at 0.4, so
            // the light does not jump.
            s.gain = t < 0.5 ? 1.0 - 1.2 * t : 0.4 + 2.4 * (t - 0.5);
            break;
        case Condition::Occlusion:
            s.occluded = 0.5 * t;
            break;
        case Condition::OutOfView: {
            // Outside on the left, in the middle from 40 % of the way, half out
            // on the right at the end.
            const double in = std::min(1.0, t / 0.4);
            const double out = t > 0.7 ? (t - 0.7) / 0.3 : 0.0;
            // At width 320 in a 640 px frame the centre starts at -320, with the right edge at
            // -160, reaches 320 at t = 0.4, rests there until 0.7 and ends at 640, on the frame's
            // right edge.
            p.centre.x = -p.width + (centre.x + p.width) * in + (size_.width / 2.0) * out;
            break;
        }
        case Condition::HandShake: {
            // A generator of its own for each frame, so the shake of frame i does not depend on
            // which frames were made before it.
            cv::RNG shake(seed_ * 77 + static_cast<std::uint64_t>(i));
            p.centre = centre + cv::Point2d(shake.gaussian(2.5), shake.gaussian(2.5));
            p.roll_deg = shake.gaussian(0.3);
            break;
        }
        case Condition::TargetFree:
            break;
    }
    if (look_.camera) {
        // A hand-held camera: its gain drifts and its exposure smears a little.
        s.gain *= 1.0 + 0.08 * std::sin(0.7 * i + double(seed_));
        // The larger of the two blurs is kept, so the camera's 1.5 to 3 px does not shorten the
        // motion condition's smear. The drift uses i, not t, and so keeps its pace in sequences of
        // any length.
        s.blur = std::max(s.blur, 1.5 + 1.5 * std::abs(std::sin(0.9 * i)));
        s.blur_angle = 30.0 * std::sin(0.3 * i);
    }
    return s;
}

void Sequence::film(SynthFrame& out, const Shot& s, int i) const {
    // Drawn at `up` times the frame's size, then area-averaged down.
    const int up = look_.camera ? 2 : 1;
    const cv::Size big(size_.width * up, size_.height * up);
    if (up == 1) {
        // Cloned because the picture is drawn into this image; a plain assignment would share
        // pixels and leave every earlier picture on background_.
        out.image = background_.clone();
    } else {
        cv::resize(background_, out.image, big, 0, 0, cv::INTER_CUBIC);
    }
    if (condition_ != Condition::TargetFree) {
        const Quad q = project_corners(s.p, picture_.size(), size_);
        Quad q_big;
        // Pixel centres lie on whole coordinates, so scaling goes through the half-pixel offset: 0
        // becomes 0.5, the middle of the first 2x2 block. Without it the averaged-down picture
        // would sit off the truth. At up = 1 nothing changes.
        for (std::size_t k = 0; k < 4; ++k)
            q_big[k] = (q[k] + cv::Point2f(0.5f, 0.5f)) * float(up) - cv::Point2f(0.5f, 0.5f);
        // The picture first brought near its drawn size, so the warp does
        // not skip over its detail.
        double drawn = 0;
        for (std::size_t k = 0; k < 4; ++k)
            drawn = std::max(drawn, double(cv::norm(q_big[k] - q_big[(k + 1) % 4])));
        cv::Mat source = picture_;
        // A picture 2000 px long drawn 640 px long has shrink 0.32 and is first reduced to 1280,
        // twice its drawn size.
        const double shrink = drawn / std::max(picture_.cols, picture_.rows);
        if (look_.camera && shrink < 0.5)
            cv::resize(picture_, source, cv::Size(), 2 * shrink, 2 * shrink, cv::INTER_AREA);
        const float w = static_cast<float>(source.cols), h = static_cast<float>(source.rows);
        const cv::Point2f src[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
        // The source corners are listed in Quad's order, top-left first and clockwise; another
        // order would mirror or turn the picture against its truth.
        const cv::Mat H = cv::getPerspectiveTransform(src, q_big.data());
        cv::Mat warped, mask;
        cv::warpPerspective(source, warped, H, big, cv::INTER_LINEAR, cv::BORDER_CONSTANT);
        cv::warpPerspective(cv::Mat(source.size(), CV_8U, cv::Scalar(255)), mask, H, big,
                            cv::INTER_LINEAR, cv::BORDER_CONSTANT);
        // The warp is black outside the picture, so only pixels the picture covers by about half
        // or more are copied.
        warped.copyTo(out.image, mask > 127);
        if (s.occluded > 0) cover_part(out.image, q_big, s.occluded);
        out.truth = q;
        // Truth and visibility are in the final frame's pixels, not the enlarged ones. The box
        // excludes its right and bottom edges, and an occluder does not count against visibility.
        const cv::Rect2f frame_box(0, 0, float(size_.width), float(size_.height));
        out.fully_visible =
            std::all_of(q.begin(), q.end(), [&](cv::Point2f c) { return frame_box.contains(c); });
    }
    if (up > 1) cv::resize(out.image, out.image, size_, 0, 0, cv::INTER_AREA);
    if (s.blur > 0) out.image = line_blur(out.image, s.blur, s.blur_angle);
    if (look_.camera) {
        cv::GaussianBlur(out.image, out.image, cv::Size(0, 0), 0.7);  // the lens
        vignette(out.image);
    }
    if (s.gain != 1) out.image.convertTo(out.image, -1, s.gain, 0);
    // Signed 16-bit values let the noise go negative and the sum leave 0..255; the clamp comes
    // only on the way back to bytes. Noise is added after blur and gain, so neither smears nor
    // scales it.
    cv::Mat n(size_, CV_16SC3);
    cv::RNG rng(seed_ * 31 + static_cast<std::uint64_t>(i));
    rng.fill(n, cv::RNG::NORMAL, 0, s.noise);
    cv::Mat noisy;
    out.image.convertTo(noisy, CV_16SC3);
    noisy += n;
    noisy.convertTo(out.image, CV_8UC3);
    if (look_.camera) {
        std::vector<unsigned char> jpeg;
        cv::imencode(".jpg", out.image, jpeg, {cv::IMWRITE_JPEG_QUALITY, 80});
        out.image = cv::imdecode(jpeg, cv::IMREAD_COLOR);
    }
}

void Sequence::cover_part(cv::Mat& image, const Quad& q, double share) const {
    // Over the picture's right part: a hand-coloured block in the plain
    // look, a piece of the background photograph (an object lying on it)
    // in the camera's.
    std::vector<cv::Point> block;
    // The cut lies 1 - share of the way from left to right: at share 0.25 the block begins three
    // quarters along the top and bottom edges.
    const auto along = [&](std::size_t a, std::size_t b) {
        return cv::Point(q[a] + (q[b] - q[a]) * static_cast<float>(1 - share));
    };
    block.push_back(along(0, 1));
    block.emplace_back(q[1]);
    block.emplace_back(q[2]);
    block.push_back(along(3, 2));
    if (!look_.camera) {
        cv::fillConvexPoly(image, block, cv::Scalar(90, 120, 170), cv::LINE_AA);
        return;
    }
    cv::Mat mask = cv::Mat::zeros(image.size(), CV_8U);
    cv::fillConvexPoly(mask, block, cv::Scalar(255), cv::LINE_AA);
    cv::Mat other;
    // The image is still at the enlarged size here, so the background is brought to that size
    // first; the flip then works on this copy.
    cv::resize(background_, other, image.size(), 0, 0, cv::INTER_CUBIC);
    cv::flip(other, other, -1);  // another part of the scene than what lies around
    other.copyTo(image, mask);
}

// Expects i from 0 to size() - 1, the range over which the conditions are laid out.
SynthFrame Sequence::frame(int i) const {
    SynthFrame out;
    film(out, shot(i), i);
    return out;
}

}  // namespace tracking::synth
