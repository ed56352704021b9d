// Writes the demo's camera clip: the demo's own target pictures printed on
// a cluttered table (a circuit board, a page of text, books, a desk's
// objects: photographs in clutter/, from opencv-doc), filmed by a
// hand-held phone (portrait, 360x640, 30 fps, 30 s) that approaches, pans,
// leaves and comes back, with mild blur and noise.
// Every value comes from the timeline below and a fixed seed, so the clip
// is the same on every run; only the encoder's bytes may differ between
// OpenCV builds.
//
//   make_recording CONTENT_DIR OUT.avi VISIBILITY.jsonl
//
// VISIBILITY.jsonl has one line per frame: {"frame": N, "visible": [names],
// "partly": [names]}: "visible" lists the pictures whose four corners are
// all inside the frame with a margin and that are at least a quarter of the
// frame wide, "partly" those of which any part is in the frame. It is the
// ground truth the end-to-end test compares found and lost events with.

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

namespace {

constexpr int kWidth = 360, kHeight = 640, kFps = 30, kSeconds = 30;
// The table: 1 px = 0.5 mm, so a 0.21 m picture is 420 px wide.
constexpr int kTableW = 3200, kTableH = 2000, kPicture = 420;

struct Print {
    const char* name;
    const char* image;
    cv::Point2f centre;  // on the table
    float angle;         // degrees, in the table's plane
};

// Target_A and Seq1_Rocket lie side by side, Target_B further right.
const Print kPrints[] = {
    {"Target_A", "targets/target_a.png", {1000, 1000}, 4.0f},
    {"Seq1_Rocket", "targets/seq1_rocket.png", {1000, 1560}, -6.0f},
    {"Target_B", "targets/target_b.png", {2300, 1000}, -3.0f},
};

// Photographs lying on the table around the prints, never under them:
// where their centres are and how wide they lie (table pixels).
struct Clutter {
    const char* image;
    cv::Point2f centre;
    float width;
    float angle;
};
const Clutter kClutter[] = {
    {"recordings/clutter/board.jpg", {1650, 1000}, 560, 3.0f},
    {"recordings/clutter/stuff.jpg", {1650, 1580}, 560, -4.0f},
    {"recordings/clutter/text_defocus.jpg", {2330, 1580}, 560, 2.0f},
    {"recordings/clutter/box_in_scene.png", {450, 1020}, 500, -2.0f},
    {"recordings/clutter/left.jpg", {1000, 470}, 560, 5.0f},
    {"recordings/clutter/board.jpg", {2330, 460}, 540, -6.0f},
    {"recordings/clutter/stuff.jpg", {450, 1600}, 520, 8.0f},
    {"recordings/clutter/text_defocus.jpg", {2950, 1000}, 480, -3.0f},
};

// Where the phone looks (table point at the frame's centre), how many
// frame pixels per table pixel, and its roll, at a key time; linear in
// between, eased at both ends.
struct Key {
    double t;
    float x, y, zoom, roll;
};
const Key kKeys[] = {
    {0.0, 1650, 400, 0.45f, 0.0f},     // onboarding: the bare table
    {9.0, 1650, 400, 0.45f, 0.0f},     //
    {10.5, 1000, 1000, 0.45f, 2.0f},   // Target_A comes into view
    {13.0, 1000, 1000, 0.70f, -3.0f},  // approaching
    {15.0, 1030, 1060, 0.70f, 3.0f},   // held, moving a little
    {16.5, 2300, 1000, 0.65f, 0.0f},   // pan to Target_B
    {19.0, 2300, 1020, 0.70f, -2.0f},  //
    {20.0, 2900, 300, 0.55f, 0.0f},    // away: the bare table (settings open)
    {23.5, 2900, 300, 0.55f, 0.0f},    //
    {25.0, 1000, 1280, 0.50f, 0.0f},   // back: Target_A and Seq1_Rocket together
    {28.0, 1000, 1280, 0.52f, 3.0f},   //
    {29.0, 1800, 300, 0.45f, 0.0f},    // and away again
    {30.0, 1800, 300, 0.45f, 0.0f},
};

struct View {
    float x, y, zoom, roll;
};

View view_at(double t) {
    const std::size_t n = std::size(kKeys);
    if (t <= kKeys[0].t) return {kKeys[0].x, kKeys[0].y, kKeys[0].zoom, kKeys[0].roll};
    for (std::size_t i = 1; i < n; ++i) {
        if (t > kKeys[i].t) continue;
        const Key& a = kKeys[i - 1];
        const Key& b = kKeys[i];
        const double u = (t - a.t) / (b.t - a.t);
        const auto s = static_cast<float>(u * u * (3.0 - 2.0 * u));
        return {a.x + (b.x - a.x) * s, a.y + (b.y - a.y) * s, a.zoom + (b.zoom - a.zoom) * s,
                a.roll + (b.roll - a.roll) * s};
    }
    return {kKeys[n - 1].x, kKeys[n - 1].y, kKeys[n - 1].zoom, kKeys[n - 1].roll};
}

// Table to frame: a hand's small tremor on top of the timeline, and a mild
// tilt (the phone is held at an angle to the table).
cv::Matx33d table_to_frame(double t) {
    View v = view_at(t);
    v.x += static_cast<float>(6.0 * std::sin(t * 2.3) + 3.0 * std::sin(t * 5.1));
    v.y += static_cast<float>(5.0 * std::sin(t * 1.7 + 1.0));
    v.roll += static_cast<float>(0.8 * std::sin(t * 1.3));
    const double r = v.roll * CV_PI / 180.0, c = std::cos(r) * v.zoom, s = std::sin(r) * v.zoom;
    const cv::Matx33d place(c, -s, kWidth / 2.0 - (c * v.x - s * v.y),  //
                            s, c, kHeight / 2.0 - (s * v.x + c * v.y),  //
                            0, 0, 1);
    // Tilt: rows further up the frame are further away.
    const double k = 0.00035;
    const cv::Matx33d centre(1, 0, -kWidth / 2.0, 0, 1, -kHeight / 2.0, 0, 0, 1);
    const cv::Matx33d back(1, 0, kWidth / 2.0, 0, 1, kHeight / 2.0, 0, 0, 1);
    const cv::Matx33d tilt(1, 0, 0, 0, 1, 0, 0, -k, 1);
    return back * tilt * centre * place;
}

cv::Mat make_table(cv::RNG& rng) {
    // Wood: long streaks of low-frequency noise over a warm brown.
    cv::Mat grain(kTableH / 40, kTableW / 4, CV_32F);
    rng.fill(grain, cv::RNG::NORMAL, 0.0, 1.0);
    cv::resize(grain, grain, cv::Size(kTableW, kTableH), 0, 0, cv::INTER_CUBIC);
    cv::GaussianBlur(grain, grain, cv::Size(0, 0), 6.0, 2.0);
    cv::Mat table(kTableH, kTableW, CV_8UC3);
    for (int y = 0; y < kTableH; ++y)
        for (int x = 0; x < kTableW; ++x) {
            const float g = grain.at<float>(y, x) * 14.0f +
                            6.0f * std::sin(static_cast<float>(y) * 0.05f + grain.at<float>(y, x));
            table.at<cv::Vec3b>(y, x) =
                cv::Vec3b(cv::saturate_cast<uchar>(70 + g), cv::saturate_cast<uchar>(110 + g),
                          cv::saturate_cast<uchar>(150 + g));
        }
    return table;
}

// The print's corners on the table: top-left, top-right, bottom-right, bottom-left.
std::vector<cv::Point2f> print_corners(const Print& p) {
    const double r = p.angle * CV_PI / 180.0, h = kPicture / 2.0;
    std::vector<cv::Point2f> out;
    for (const auto& [dx, dy] : {std::pair{-h, -h}, {h, -h}, {h, h}, {-h, h}})
        out.emplace_back(static_cast<float>(p.centre.x + dx * std::cos(r) - dy * std::sin(r)),
                         static_cast<float>(p.centre.y + dx * std::sin(r) + dy * std::cos(r)));
    return out;
}

// A picture warped onto the table with its centre, width and turn.
void lay_flat(cv::Mat& table, const cv::Mat& image, cv::Point2f centre, float width, float angle) {
    const float w = static_cast<float>(image.cols), h = static_cast<float>(image.rows);
    const float scale = width / w;
    cv::Mat m = cv::getRotationMatrix2D({w / 2, h / 2}, -angle, scale);
    m.at<double>(0, 2) += centre.x - w / 2;
    m.at<double>(1, 2) += centre.y - h / 2;
    cv::warpAffine(image, table, m, table.size(), cv::INTER_AREA, cv::BORDER_TRANSPARENT);
}

bool lay_clutter(cv::Mat& table, const std::string& content) {
    for (const Clutter& c : kClutter) {
        const cv::Mat image = cv::imread(content + "/" + c.image, cv::IMREAD_COLOR);
        if (image.empty()) {
            std::cerr << "error: " << content << "/" << c.image << ": expected a readable image\n";
            return false;
        }
        lay_flat(table, image, c.centre, c.width, c.angle);
    }
    return true;
}

bool lay_prints(cv::Mat& table, const std::string& content) {
    for (const Print& p : kPrints) {
        cv::Mat image = cv::imread(content + "/" + p.image, cv::IMREAD_COLOR);
        if (image.empty()) {
            std::cerr << "error: " << content << "/" << p.image << ": expected a readable PNG\n";
            return false;
        }
        // A white paper border around the picture, then the picture itself.
        const auto corners = print_corners(p);
        const float w = static_cast<float>(image.cols), h = static_cast<float>(image.rows);
        const std::vector<cv::Point2f> source{{0, 0}, {w, 0}, {w, h}, {0, h}};
        const cv::Point2f c = p.centre;
        std::vector<cv::Point> paper;
        for (const auto& q : corners)
            paper.emplace_back(c + (q - c) * 1.12f);
        cv::fillConvexPoly(table, paper, cv::Scalar(235, 238, 240), cv::LINE_AA);
        const cv::Mat h_image = cv::getPerspectiveTransform(source, corners);
        cv::warpPerspective(image, table, h_image, table.size(), cv::INTER_AREA,
                            cv::BORDER_TRANSPARENT);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: make_recording CONTENT_DIR OUT.avi VISIBILITY.jsonl\n";
        return 2;
    }
    cv::setNumThreads(1);  // the same pixels whatever the machine
    cv::RNG rng(20261230);
    cv::Mat table = make_table(rng);
    if (!lay_clutter(table, argv[1]) || !lay_prints(table, argv[1])) return 1;

    cv::VideoWriter writer(argv[2], cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), kFps,
                           cv::Size(kWidth, kHeight));
    std::ofstream visibility(argv[3]);
    if (!writer.isOpened() || !visibility) {
        std::cerr << "error: cannot write " << argv[2] << " or " << argv[3] << '\n';
        return 1;
    }
    cv::Mat frame, noise(kHeight, kWidth, CV_16SC3);
    const int frames = kFps * kSeconds;
    for (int f = 0; f < frames; ++f) {
        const double t = static_cast<double>(f) / kFps;
        const cv::Matx33d h = table_to_frame(t);
        cv::warpPerspective(table, frame, h, cv::Size(kWidth, kHeight), cv::INTER_LINEAR,
                            cv::BORDER_REPLICATE);
        // Motion blur grows with the camera's speed; a little focus blur always.
        const cv::Matx33d next = table_to_frame(t + 1.0 / kFps);
        const cv::Vec3d centre(kWidth / 2.0, kHeight / 2.0, 1.0);
        const cv::Vec3d a = h * (h.inv() * centre), b = next * (h.inv() * centre);
        const double speed = std::hypot(b[0] / b[2] - a[0] / a[2], b[1] / b[2] - a[1] / a[2]);
        const double sigma = 0.6 + std::min(speed * 0.12, 2.0);
        cv::GaussianBlur(frame, frame, cv::Size(0, 0), sigma);
        rng.fill(noise, cv::RNG::NORMAL, 0.0, 4.0);
        cv::Mat noisy;
        frame.convertTo(noisy, CV_16SC3);
        noisy += noise;
        noisy.convertTo(frame, CV_8UC3);
        writer.write(frame);

        std::string visible, partly;
        for (const Print& p : kPrints) {
            std::vector<cv::Point2f> quad;
            cv::perspectiveTransform(print_corners(p), quad, cv::Mat(h));
            bool inside = true;
            for (const auto& q : quad)
                inside = inside && q.x >= 4 && q.y >= 4 && q.x < kWidth - 4 && q.y < kHeight - 4;
            const double width = cv::norm(quad[1] - quad[0]);
            const std::vector<cv::Point2f> screen{
                {0, 0}, {kWidth, 0}, {kWidth, kHeight}, {0, kHeight}};
            std::vector<cv::Point2f> overlap;
            const auto append = [&p](std::string& list) {
                list += std::string(list.empty() ? "" : ", ") + '"' + p.name + '"';
            };
            if (inside && width >= kWidth / 4.0) append(visible);
            if (cv::intersectConvexConvex(quad, screen, overlap) > 0.0f) append(partly);
        }
        visibility << "{\"frame\": " << f << ", \"visible\": [" << visible << "], \"partly\": ["
                   << partly << "]}\n";
    }
    return 0;
}
