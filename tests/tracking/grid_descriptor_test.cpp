// The grid descriptor tells the same place of a picture apart from the
// others after a turn and a change of scale about as well as SIFT's own
// histogram, gives the same values for the same pixels wherever they lie
// in memory, and is safe on images too small for any keypoint.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "doc_data.hpp"
#include "tracking/features.hpp"
#include "tracking/grid_descriptor.hpp"

namespace {

using namespace tracking;

// The picture turned by `degrees` about its centre and scaled, on a canvas
// that holds all of it; `to` maps the picture's pixels into the copy's.
// With `noise`, filmed: a lens blur, sensor noise of that deviation, JPEG.
cv::Mat turned_copy(const cv::Mat& picture, double degrees, double scale, double noise,
                    cv::Matx23d& to) {
    const cv::Point2f centre(0.5f * float(picture.cols - 1), 0.5f * float(picture.rows - 1));
    cv::Mat m = cv::getRotationMatrix2D(centre, degrees, scale);
    const double side = scale * std::hypot(picture.cols, picture.rows) + 4;
    m.at<double>(0, 2) += 0.5 * side - centre.x;
    m.at<double>(1, 2) += 0.5 * side - centre.y;
    to = cv::Matx23d(m);
    cv::Mat out;
    cv::warpAffine(picture, out, m, cv::Size(int(side), int(side)), cv::INTER_AREA,
                   cv::BORDER_CONSTANT, cv::Scalar(128));
    if (noise > 0) {
        cv::GaussianBlur(out, out, cv::Size(), 0.7);
        cv::Mat grain(out.size(), CV_16S), wide;
        cv::RNG(7).fill(grain, cv::RNG::NORMAL, 0, noise);
        out.convertTo(wide, CV_16S);
        cv::Mat(wide + grain).convertTo(out, CV_8U);
        std::vector<uchar> jpeg;
        cv::imencode(".jpg", out, jpeg, {cv::IMWRITE_JPEG_QUALITY, 80});
        out = cv::imdecode(jpeg, cv::IMREAD_GRAYSCALE);
    }
    return out;
}

// The share of the picture's keypoints whose nearest descriptor in the copy
// (by the ratio test, 0.8) belongs to a keypoint within 3 px of where the
// picture's point went: what detection's matching relies on.
double matched_share(const FrameFeatures& a, const FrameFeatures& b, const cv::Matx23d& to) {
    cv::BFMatcher matcher(cv::NORM_L2);
    std::vector<std::vector<cv::DMatch>> knn;
    matcher.knnMatch(a.descriptors, b.descriptors, knn, 2);
    int right = 0;
    for (const auto& m : knn) {
        if (m.size() < 2 || m[0].distance >= 0.8f * m[1].distance) continue;
        const cv::Point2f p = a.keypoints[std::size_t(m[0].queryIdx)].pt;
        const cv::Point2f expected(float(to(0, 0) * p.x + to(0, 1) * p.y + to(0, 2)),
                                   float(to(1, 0) * p.x + to(1, 1) * p.y + to(1, 2)));
        right += cv::norm(b.keypoints[std::size_t(m[0].trainIdx)].pt - expected) <= 3.0;
    }
    return double(right) / double(std::max<std::size_t>(1, a.keypoints.size()));
}

TEST(GridDescriptor, MatchesTurnedAndScaledCopiesAsSiftDoes) {
    REQUIRE_DOC_FILE(file, "graf1.png");
    cv::Mat picture;
    cv::resize(cv::imread(file.string(), cv::IMREAD_GRAYSCALE), picture, cv::Size(320, 256), 0, 0,
               cv::INTER_AREA);
    TrackerSettings grid, sift;
    sift.descriptor_grid = 0;
    const FeatureExtractor ours(grid, 0), theirs(sift, 0);
    const FrameFeatures ours_a = ours.extract(picture), theirs_a = theirs.extract(picture);
    // clang-format off
    const struct { double degrees, scale, noise; } cases[] = {
        {0, 1, 0}, {30, 1, 0}, {90, 1, 0}, {180, 1, 0}, {-135, 1, 0}, {0, 0.6, 0}, {0, 1.6, 0},
        {50, 0.75, 0}, {-20, 1.4, 0}, {0, 1, 8}, {30, 1, 8}, {180, 1, 8}, {50, 0.75, 8}, {-20, 1.4, 8},
    };
    // clang-format on
    for (const auto& c : cases) {
        cv::Matx23d to;
        const cv::Mat copy = turned_copy(picture, c.degrees, c.scale, c.noise, to);
        const double mine = matched_share(ours_a, ours.extract(copy), to);
        const double reference = matched_share(theirs_a, theirs.extract(copy), to);
        // SIFT's own keeps 33-68 % of them here, ours 97-100 % of that.
        EXPECT_GT(mine, 0.9 * reference)
            << c.degrees << " degrees, scale " << c.scale << ", noise " << c.noise;
    }
}

TEST(GridDescriptor, SamePixelsGiveTheSameValues) {
    const cv::Mat big = [] {
        cv::Mat m(200, 260, CV_8U);
        cv::randu(m, 0, 256);
        cv::GaussianBlur(m, m, cv::Size(0, 0), 2.0);
        return m;
    }();
    // A view into a larger image has another row stride than its copy.
    const cv::Mat view = big(cv::Rect(37, 21, 180, 150)), copy = view.clone();
    const FeatureExtractor extractor(TrackerSettings{}, 0);
    const FrameFeatures a = extractor.extract(view), b = extractor.extract(copy),
                        again = extractor.extract(view);
    ASSERT_GT(a.keypoints.size(), 20u);
    ASSERT_EQ(a.keypoints.size(), b.keypoints.size());
    EXPECT_EQ(cv::norm(a.descriptors, b.descriptors, cv::NORM_INF), 0);
    EXPECT_EQ(cv::norm(a.descriptors, again.descriptors, cv::NORM_INF), 0);
    // Whole numbers 0..255, as the models store them in bytes.
    cv::Mat bytes, back;
    a.descriptors.convertTo(bytes, CV_8U);
    bytes.convertTo(back, CV_32F);
    EXPECT_EQ(cv::norm(a.descriptors, back, cv::NORM_INF), 0);
}

TEST(GridDescriptor, TinyImagesAndOddKeypointsAreSafe) {
    const FeatureExtractor extractor(TrackerSettings{}, 0);
    for (const cv::Size size : {cv::Size(0, 0), cv::Size(1, 1), cv::Size(1, 40), cv::Size(7, 7)}) {
        const FrameFeatures f = extractor.extract(cv::Mat(size, CV_8U, cv::Scalar(90)));
        EXPECT_TRUE(f.keypoints.empty()) << size;
        EXPECT_EQ(f.descriptors.rows, 0) << size;
    }
    // Keypoints off the image, on its corner, far larger than it, with no
    // size or not finite at all: every value stays a byte, and one that is
    // no place gets no description.
    cv::Mat small(12, 10, CV_8U);
    cv::randu(small, 0, 256);
    const std::vector<cv::KeyPoint> odd = {{-50, -50, 3, 10}, {0, 0, 2, 359.9f},
                                           {5, 6, 400, 0},    {9, 11, 0, 45},
                                           {1e6f, 3, 5, 90},  {std::nanf(""), 4, 3, 0}};
    const cv::Mat d = GridDescriber(20).describe(DescriptorPyramid(small), odd);
    ASSERT_EQ(d.rows, int(odd.size()));
    double lo = 0, hi = 0;
    cv::minMaxLoc(d, &lo, &hi);
    EXPECT_GE(lo, 0);
    EXPECT_LE(hi, 255);
    EXPECT_TRUE(cv::checkRange(d));
    EXPECT_EQ(cv::countNonZero(d.row(d.rows - 1)), 0);
    EXPECT_GT(cv::countNonZero(d.row(1)), 0);
    const cv::Mat none = GridDescriber(20).describe(DescriptorPyramid(cv::Mat()), odd);
    EXPECT_EQ(cv::countNonZero(none), 0);
}

}  // namespace
