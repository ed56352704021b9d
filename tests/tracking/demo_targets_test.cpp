// Every picture of the demo's build is found, on its own quad, in a
// synthetic view of that picture with all the demo's targets loaded, and no
// other target is found with it. The pictures are 23 real photographs and
// artworks cut to one size; with all of them in one index, this is where a
// target lost to its look-alikes shows.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>
#include <opencv2/imgproc.hpp>

#include "tracking/quad.hpp"
#include "tracking/synth/sequence.hpp"
#include "tracking/tracker.hpp"

namespace {

using namespace tracking;
namespace fs = std::filesystem;

const fs::path kDemo = fs::path(ARPRINT_SOURCE_DIR) / "content/demo";

struct DemoTarget {
    std::string name;
    fs::path image;
};

std::vector<DemoTarget> demo_targets() {
    std::ifstream in(kDemo / "build.json");
    const auto build = nlohmann::json::parse(in);
    std::vector<DemoTarget> out;
    for (const auto& t : build.at("targets"))
        out.push_back({t.at("name").get<std::string>(), kDemo / t.at("image").get<std::string>()});
    return out;
}

// The picture held about 40 cm away, a little turned and tilted: a 256 px
// picture seen about 300 px wide in a 640 x 480 frame.
const Quad kView{cv::Point2f{180, 100}, {470, 120}, {455, 390}, {165, 370}};

cv::Mat view_of(const fs::path& image, std::uint64_t seed) {
    const cv::Mat picture = read_grey(image);
    cv::Mat frame = synth::make_background({640, 480}, seed);
    cv::cvtColor(frame, frame, cv::COLOR_BGR2GRAY);
    const float w = float(picture.cols), h = float(picture.rows);
    const cv::Point2f src[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    const cv::Mat H = cv::getPerspectiveTransform(src, kView.data());
    cv::Mat warped, mask;
    cv::warpPerspective(picture, warped, H, frame.size());
    cv::warpPerspective(cv::Mat(picture.size(), CV_8U, cv::Scalar(255)), mask, H, frame.size());
    warped.copyTo(frame, mask > 127);
    cv::GaussianBlur(frame, frame, {3, 3}, 0.8);  // a camera's softness
    return frame;
}

TEST(DemoTargets, EachIsFoundInAViewOfItsOwnPictureAndNoOtherIs) {
    const auto targets = demo_targets();
    ASSERT_EQ(targets.size(), 23u);
    const TrackerSettings settings;
    std::vector<TargetModel> models;
    for (const auto& t : targets)
        models.push_back(load_target(t.name, t.image, 0.21f, settings));
    Tracker tracker(std::move(models), settings);
    for (std::size_t i = 0; i < targets.size(); ++i) {
        SCOPED_TRACE(targets[i].name);
        tracker.reset();
        const cv::Mat frame = view_of(targets[i].image, 300 + i);
        tracker.process(frame, 1 / 30.0);  // located in frame 0, found in frame 1 (K = 2)
        const FrameResult& r = tracker.process(frame, 1 / 30.0);
        for (std::size_t t = 0; t < targets.size(); ++t) {
            const TargetResult& tr = r.targets[t];
            EXPECT_EQ(tr.state == TargetState::Found, t == i) << targets[t].name;
        }
        ASSERT_TRUE(r.targets[i].located);
        EXPECT_LT(mean_corner_error(r.targets[i].corners, kView), 2.0);
    }
}

}  // namespace
