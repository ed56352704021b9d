// A target picture is modelled as printed: its transparent parts are the
// paper's white, whatever colour the file stores under them, in 8- and
// 16-bit files alike; opaque files read as before.

#include <gtest/gtest.h>

#include <filesystem>

#include <opencv2/imgcodecs.hpp>

#include "scenefile/temp_content.hpp"
#include "tracking/target_model.hpp"

namespace {

struct AlphaCase {
    const char* name;
    int depth;
    double full;  // the depth's full scale
};

class PrintedPicture : public ::testing::TestWithParam<AlphaCase> {};

// Black lettering on a transparent black ground: only the lettering stays
// black; the ground, fully transparent, and a half-transparent band are
// lightened by the paper.
TEST_P(PrintedPicture, TransparentPartsAreThePapersWhite) {
    const AlphaCase c = GetParam();
    const probe::TempContent dir;
    cv::Mat bgra(40, 40, CV_MAKETYPE(c.depth, 4), cv::Scalar(0, 0, 0, 0));
    bgra(cv::Rect(10, 10, 10, 10)).setTo(cv::Scalar(0, 0, 0, c.full));     // lettering
    bgra(cv::Rect(0, 30, 40, 10)).setTo(cv::Scalar(0, 0, 0, c.full / 2));  // half see-through
    const auto file = dir.dir() / "logo.png";
    ASSERT_TRUE(cv::imwrite(file.string(), bgra));

    const cv::Mat grey = tracking::read_grey(file);
    ASSERT_EQ(grey.type(), CV_8UC1);
    EXPECT_EQ(grey.at<unsigned char>(0, 0), 255);
    EXPECT_EQ(grey.at<unsigned char>(15, 15), 0);
    EXPECT_NEAR(grey.at<unsigned char>(35, 20), 128, 1);
}

INSTANTIATE_TEST_SUITE_P(Depths, PrintedPicture,
                         ::testing::Values(AlphaCase{"eight_bit", CV_8U, 255.0},
                                           AlphaCase{"sixteen_bit", CV_16U, 65535.0}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(PrintedPictureOpaque, ReadsAsTheFileStoresIt) {
    const probe::TempContent dir;
    cv::Mat bgr(8, 8, CV_8UC3, cv::Scalar(0, 0, 0));
    const auto file = dir.dir() / "dark.png";
    ASSERT_TRUE(cv::imwrite(file.string(), bgr));
    EXPECT_EQ(tracking::read_grey(file).at<unsigned char>(4, 4), 0);
}

}  // namespace
