// The feature cache gives back the model it was given, and a damaged or
// stale file (a changed byte of the same length too: the checksum) is
// ignored and rewritten, never trusted.

#include <gtest/gtest.h>

#include <fstream>

#include <opencv2/imgcodecs.hpp>

#include "scenefile/temp_content.hpp"
#include "tracking/feature_cache.hpp"
#include "tracking/synth/sequence.hpp"

namespace {

using namespace tracking;

// Runs one synthetic picture through an on-disk cache of extracted features and compares what
// comes back with a direct load_target call or an earlier load. Each test has its own temporary
// folder for the picture and the cache, and the cache's messages collect in notices, so a test can
// check whether a file was refused and why. The order of loads within a test matters: the first
// writes the file, and later ones read or replace it.
class Cache : public ::testing::Test {
protected:
    // Members initialise in declaration order, so dir and notices must stay declared before cache,
    // which takes its folder from the one and reports into the other.
    Cache()
        : cache(dir.dir() / "cache", [this](const std::string& line) { notices.push_back(line); }) {
        image = dir.dir() / "pic.png";
        cv::imwrite(image.string(), synth::make_picture({400, 300}, 9));
    }
    // Leaves out name and width_m, which belong to the caller. The ASSERT leaves only this helper,
    // not the calling test; it stops the keypoint comparison when the lists differ in length.
    static void expect_same(const TargetModel& a, const TargetModel& b) {
        EXPECT_EQ(a.original_size, b.original_size);
        // The infinity norm is the largest single difference, so 0 means that every value is
        // equal.
        EXPECT_EQ(cv::norm(a.image, b.image, cv::NORM_INF), 0);
        ASSERT_EQ(a.keypoints.size(), b.keypoints.size());
        EXPECT_EQ(a.keypoints[3].pt, b.keypoints[3].pt);
        EXPECT_EQ(cv::norm(a.descriptors, b.descriptors, cv::NORM_INF), 0);
        EXPECT_EQ(a.track_points, b.track_points);
        EXPECT_EQ(a.original_to_model(), b.original_to_model());
    }
    probe::TempContent dir;
    std::vector<std::string> notices;
    FeatureCache cache;
    std::filesystem::path image;
    TrackerSettings settings;
};

TEST_F(Cache, GivesBackTheModelItWrote) {
    const TargetModel fresh = load_target("P", image, 0.2f, settings);
    const TargetModel first = cache.load("P", image, 0.2f, settings);
    ASSERT_TRUE(std::filesystem::exists(cache.file_for(image)));
    const TargetModel cached = cache.load("Q", image, 0.3f, settings);
    expect_same(fresh, first);
    expect_same(fresh, cached);
    EXPECT_EQ(cached.name, "Q");  // name and width are the caller's, not the file's
    EXPECT_FLOAT_EQ(cached.width_m, 0.3f);
    // The message after << is evaluated only on failure, so front() is not called on an empty
    // list.
    EXPECT_TRUE(notices.empty()) << notices.front();  // a first extraction is no news
}

TEST_F(Cache, DamagedOrStaleFilesAreRebuilt) {
    const TargetModel fresh = cache.load("P", image, 0.2f, settings);
    const auto file = cache.file_for(image);
    // Every rebuild must return to this length, so each case starts from a whole file left by the
    // one before.
    const auto size = std::filesystem::file_size(file);
    // clang-format off
    const struct { const char* name; std::function<void()> damage; const char* why; } cases[] = {
        {"truncated", [&] { std::filesystem::resize_file(file, size / 2); }, "is cut short"},
        {"longer", [&] { std::ofstream(file, std::ios::app) << "x"; }, "has bytes past its end"},
        {"bad magic", [&] { std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary); f.put('Z'); }, "not a feature file of this version"},
        {"huge count", [&] { std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary); f.seekp(112); f.write("\xff\xff\xff\x7f", 4); }, "checksum does not match"},
        {"a descriptor byte changed, same length", [&] { std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary); f.seekp(std::streamoff(size / 2)); const int c = f.peek(); f.put(char(c ^ 0x55)); }, "checksum does not match"},
        {"another detector named", [&] { std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary); f.seekp(8); f.write("ORB", 3); }, "another detector's features"},
        {"SIFT's own descriptor named", [&] { std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary); f.seekp(24); f.write("SIFT-128-u8\0\0\0\0", 16); }, "another detector's features"},
        {"the version before", [&] { std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary); f.seekp(7); f.put('3'); }, "not a feature file of this version"},
        {"empty", [&] { std::ofstream(file, std::ios::trunc); }, "is cut short"},
    };
    // clang-format on
    for (const auto& c : cases) {
        // The expected reasons also fix the order of the checks: a changed version or detector
        // name must be reported as such, not as a checksum mismatch, while a huge count must be
        // caught by the checksum.
        c.damage();
        notices.clear();
        expect_same(fresh, cache.load("P", image, 0.2f, settings));
        EXPECT_EQ(std::filesystem::file_size(file), size) << c.name;  // rewritten whole
        // Exactly one notice per damaged file; the ASSERT also guards the index below.
        ASSERT_EQ(notices.size(), 1u) << c.name;
        EXPECT_NE(notices[0].find(file.string()), std::string::npos) << notices[0];
        EXPECT_NE(notices[0].find(c.why), std::string::npos) << c.name << ": " << notices[0];
    }
    notices.clear();
    // Other settings or another picture at the same path: not the cached model.
    TrackerSettings fewer = settings;
    // The file on disk was made with the default settings, so asking for at most 200 features must
    // refuse it.
    fewer.target_features = 200;
    EXPECT_LE(cache.load("P", image, 0.2f, fewer).keypoints.size(), 200u);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find("is stale"), std::string::npos) << notices[0];
    cv::imwrite(image.string(), synth::make_picture({200, 300}, 10));
    // The size tells the pictures apart: a model kept from the old one would still say 400 x 300.
    EXPECT_EQ(cache.load("P", image, 0.2f, settings).original_size, cv::Size(200, 300));
}

// Descriptors of another kind do not compare with the frame's: a file
// written with SIFT's own is never read for the grid's, nor the other way.
TEST_F(Cache, AnotherDescriptorsFileIsRebuilt) {
    TrackerSettings sift = settings;
    sift.descriptor_grid = 0;
    // Fills the cache file with SIFT's descriptors without a notice, so the single notice counted
    // below comes from the next load.
    const TargetModel theirs = cache.load("P", image, 0.2f, sift);
    const TargetModel ours = cache.load("P", image, 0.2f, settings);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find("another detector's features"), std::string::npos) << notices[0];
    expect_same(ours, load_target("P", image, 0.2f, settings));
    EXPECT_GT(cv::norm(theirs.descriptors, ours.descriptors, cv::NORM_INF), 0);
    notices.clear();
    expect_same(ours, cache.load("P", image, 0.2f, settings));  // rewritten as the grid's
    EXPECT_TRUE(notices.empty());
}

TEST_F(Cache, AnUnwritableFolderOnlyCostsTheSpeed) {
    dir.write("blocked", "a file where the folder should be");
    // A regular file stands where the parent folder would be, so the cache folder cannot be
    // created, and load must still return a model.
    const FeatureCache blocked(dir.dir() / "blocked" / "cache");
    EXPECT_EQ(blocked.load("P", image, 0.2f, settings).keypoints.size(),
              load_target("P", image, 0.2f, settings).keypoints.size());
}

}  // namespace
