// Detection on real photographs: an object in clutter, and a known
// viewpoint change with its ground-truth homography.

#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include "tracking/doc_data.hpp"
#include "tracking/quad.hpp"
#include "tracking/tracker.hpp"

namespace {

using namespace tracking;

TEST(Photos, FindsTheBoxInTheClutteredScene) {
    REQUIRE_DOC_FILE(box, "box.png");
    REQUIRE_DOC_FILE(scene, "box_in_scene.png");
    const TrackerSettings settings;
    Tracker tracker({load_target("box", box, 0.1f, settings)}, settings);
    const cv::Mat frame = read_grey(scene);
    const FrameResult& r = tracker.process(frame, 1 / 30.0);
    ASSERT_TRUE(r.error.empty());
    ASSERT_TRUE(r.targets[0].located);
    // The cereal box lies tilted left of centre, under the book; its corners
    // read off the photograph by eye, to within a few pixels.
    const Quad by_eye{cv::Point2f{118, 161}, {285, 175}, {268, 298}, {90, 272}};
    EXPECT_LT(mean_corner_error(r.targets[0].corners, by_eye), 8.0);
    EXPECT_TRUE(sane_quad(r.targets[0].corners, 20));
    EXPECT_GT(r.targets[0].points, 15);
}

TEST(Photos, MapsGraf1OntoGraf3WithinTwoPixels) {
    REQUIRE_DOC_FILE(graf1, "graf1.png");
    REQUIRE_DOC_FILE(graf3, "graf3.png");
    REQUIRE_DOC_FILE(truth_file, "H1to3p.xml");
    cv::FileStorage fs(truth_file.string(), cv::FileStorage::READ);
    cv::Mat truth;
    fs["H13"] >> truth;
    ASSERT_FALSE(truth.empty());

    const TrackerSettings settings;
    Tracker tracker({load_target("graf", graf1, 0.3f, settings)}, settings);
    const FrameResult& r = tracker.process(cv::imread(graf3.string()), 1 / 30.0);
    ASSERT_TRUE(r.targets[0].located);
    const Quad expected = project(cv::Matx33d(truth), tracker.models()[0].original_corners());
    const double error = mean_corner_error(r.targets[0].corners, expected);
    EXPECT_LE(error, 2.0);
    RecordProperty("mean_corner_error_px", std::to_string(error));
}

}  // namespace
