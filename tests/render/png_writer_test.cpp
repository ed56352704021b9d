// The PNG writer: exact pictures at every level, the same bytes on the
// worker thread, and no partial, empty or misplaced file on any failure.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>

#include "render/encoder_settings.hpp"
#include "render/png.hpp"
#include "render/png_encoder.hpp"
#include "render/png_queue.hpp"
#include "tests/output/read_back.hpp"
#include "tests/output/small_disk.hpp"
#include "tests/scenefile/temp_content.hpp"

namespace {

namespace fs = std::filesystem;
using output_testing::slurp;

// Flat areas, an edge, a gradient and noise: what rendered frames hold.
render::Picture sample_picture(int width, int height, unsigned seed) {
    // Builds a picture that depends only on its size and seed. std::mt19937 yields the same
    // sequence on every platform, so a failing case can be repeated exactly.
    render::Picture p{width, height, {}};
    p.rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    std::mt19937 noise(seed);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* px = &p.rgba[static_cast<std::size_t>(y * width + x) * 4];
            px[0] = x < width / 2 ? 20 : 230;
            // Green grows with y but stops short of 255: at height 21 the last row gives 20 * 255
            // / 21 = 242.
            px[1] = static_cast<std::uint8_t>(y * 255 / height);
            px[2] = static_cast<std::uint8_t>(noise());
            px[3] = static_cast<std::uint8_t>(y < height / 4 ? 128 : 255);
        }
    return p;
}

// Counts entries whose name contains ".partial", the mark of a file still being written. Links
// count by their own name.
std::size_t partial_files_in(const fs::path& dir) {
    std::size_t n = 0;
    for (const auto& e : fs::directory_iterator(dir))
        n += e.path().filename().string().find(".partial") != std::string::npos;
    return n;
}

TEST(PngWriter, KeepsEveryPixelAtEveryLevel) {
    probe::TempContent t;
    // The sides are odd and unequal, so swapped dimensions or padded rows would not survive the
    // comparison.
    const render::Picture picture = sample_picture(37, 21, 1);
    for (const int level : {render::kLowestPngLevel, 1, 6, render::kHighestPngLevel}) {
        const fs::path file = t.outside() / ("level" + std::to_string(level) + ".png");
        std::string problem;
        ASSERT_TRUE(render::write_png(file, picture, problem, level)) << problem;
        render::Picture back;
        ASSERT_TRUE(render::read_png(file, back, problem)) << problem;
        EXPECT_EQ(back.width, 37);
        EXPECT_EQ(back.height, 21);
        EXPECT_EQ(back.rgba, picture.rgba) << "level " << level;
    }
    // These names tie the test to levels 0 and 12 as the lowest and highest. If either constant
    // changed, file_size would throw for the missing file.
    EXPECT_LT(fs::file_size(t.outside() / "level12.png"),
              fs::file_size(t.outside() / "level0.png"));
}

TEST(PngWriter, TheWorkerWritesTheSameBytesInOrder) {
    probe::TempContent t;
    // Queued files get their own folder, so each can share its name with the directly written copy
    // it is compared with.
    fs::create_directories(t.outside() / "queued");
    std::vector<render::Picture> pictures;
    for (unsigned i = 0; i < 9; ++i)
        pictures.push_back(sample_picture(40, 30, i));
    std::string problem;
    {
        render::PngQueue queue({}, 2);
        for (std::size_t i = 0; i < pictures.size(); ++i) {
            // The queue is given a copy of each picture, which leaves the original here for the
            // direct write later.
            ASSERT_TRUE(queue.push(t.outside() / "queued" / (std::to_string(i) + ".png"),
                                   std::make_shared<render::Picture>(pictures[i]), problem))
                << problem;
        }
        // finish() has to come before the files are read, as pushing only hands the work over to
        // the worker.
        ASSERT_TRUE(queue.finish(problem)) << problem;
    }
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const fs::path direct = t.outside() / (std::to_string(i) + ".png");
        ASSERT_TRUE(render::write_png(direct, pictures[i], problem)) << problem;
        EXPECT_EQ(slurp(t.outside() / "queued" / direct.filename()), slurp(direct)) << i;
    }
}

TEST(PngWriter, TheFirstFailureStopsTheQueueAndIsReported) {
    probe::TempContent t;
    render::PngQueue queue;
    std::string problem;
    // Its parent folder is not created, so the picture with index 2 cannot be written.
    const fs::path missing = t.outside() / "missing" / "2.png";
    for (int i = 0; i < 6; ++i) {
        const fs::path file = i == 2 ? missing : t.outside() / (std::to_string(i) + ".png");
        // When push notices the failure depends on how far the worker has got: it may refuse a
        // later picture or accept all six. Both are fine, because the verdict comes from finish().
        if (!queue.push(file, std::make_shared<render::Picture>(sample_picture(8, 8, 1)), problem))
            break;
    }
    EXPECT_FALSE(queue.finish(problem));
    EXPECT_NE(problem.find(missing.string()), std::string::npos) << problem;
    // Files before the failure stay and those after it must not appear, which also shows that
    // pictures are written in the order they were pushed.
    EXPECT_TRUE(fs::exists(t.outside() / "0.png") && fs::exists(t.outside() / "1.png"));
    for (int i = 3; i < 6; ++i)
        EXPECT_FALSE(fs::exists(t.outside() / (std::to_string(i) + ".png"))) << i;
}

TEST(PngWriter, NeverWritesThroughAPlantedLinkNorOntoAFifo) {
    probe::TempContent t;
    const fs::path victim = t.outside() / "victim.txt", frame = t.outside() / "frame.png",
                   fifo = t.outside() / "fifo.png";
    std::ofstream(victim) << "precious";
    // The link takes the name a writer would most simply choose for its temporary file. Opening
    // that name and following the link would overwrite the victim's text.
    fs::create_symlink(victim, frame.string() + ".partial");
    // Opening a FIFO for writing normally blocks until someone reads from it, so the writer has to
    // notice what the target is and refuse, or this test would hang.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string problem;
    ASSERT_TRUE(render::write_png(frame, sample_picture(4, 4, 1), problem)) << problem;
    EXPECT_EQ(slurp(victim), "precious");
    EXPECT_FALSE(render::write_png(fifo, sample_picture(4, 4, 1), problem));
    EXPECT_NE(problem.find("found a FIFO"), std::string::npos) << problem;
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_EQ(partial_files_in(t.outside()), 1u);  // the planted link, untouched
}

TEST(PngWriter, OnAFullDiskEveryFileLeftIsWhole) {
    output_testing::SmallDisk disk(64);
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here";
    render::PngQueue queue;
    std::string problem;
    // Used for both the file name and the noise seed. The random blue channel holds 64 * 64 = 4096
    // bytes that hardly compress, so 40 frames need roughly 160 KB or more.
    int pushed = 0;
    for (; pushed < 40; ++pushed) {
        auto p = std::make_shared<render::Picture>(
            sample_picture(64, 64, static_cast<unsigned>(pushed)));
        if (!queue.push(disk.folder() / ("frame_" + std::to_string(pushed) + ".png"), p, problem))
            break;
    }
    EXPECT_FALSE(queue.finish(problem));
    EXPECT_NE(problem.find("No space left on device"), std::string::npos) << problem;
    // Every file left must decode in full. The bounds prove that the disk filled part of the way
    // through: some frames fitted, but not all 40.
    std::size_t whole = 0;
    for (const auto& e : fs::directory_iterator(disk.folder())) {
        render::Picture back;
        EXPECT_TRUE(render::read_png(e.path(), back, problem)) << problem;
        ++whole;
    }
    EXPECT_GT(whole, 0u);
    EXPECT_LT(whole, 40u);
    EXPECT_EQ(partial_files_in(disk.folder()), 0u);
}

}  // namespace
