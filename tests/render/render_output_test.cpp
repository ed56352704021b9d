// What `arprint render` leaves on disk when things go wrong: never a file
// written through a planted link, never an empty or cut PNG, never an MP4
// without its index, and never "ok" after any of them.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "render/png.hpp"
#include "tests/output/read_back.hpp"
#include "tests/output/small_disk.hpp"
#include "tests/render/render_fixture.hpp"
#include "tests/scenefile/temp_content.hpp"
#include "tests/support/shell_command.hpp"

namespace {

namespace fs = std::filesystem;
using output_testing::slurp;

using testing_support::quote;

// Writes a short session script into `scratch`, then runs the real binary on the demo content and
// returns its exit code and captured output. `scratch` must already exist, because opening the
// stream creates no folders. `extra` is pasted into the shell command as it stands, so callers
// quote the paths in it. A non-empty `path_env` replaces PATH for that one command through `env`;
// an empty one leaves the inherited PATH alone.
testing_support::CommandOutcome render_to(const fs::path& scratch, const fs::path& frames,
                                          const std::string& extra,
                                          const std::string& path_env = "") {
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before the command starts.
    std::ofstream(scratch / "s.session") << "fps 30\nend 1\n";
    return testing_support::run_captured(
        (path_env.empty() ? "" : "env PATH=" + quote(path_env) + " ") + quote(ARPRINT_BINARY) +
            " render " + quote(render_testing::demo_content()) + " --script " +
            quote(scratch / "s.session") + " --out " + quote(frames) + " --size 36x64 --quiet " +
            extra,
        scratch);
}

// The links sit on the `.partial` names of the first frame and of the video, both pointing at a
// file outside the frames folder. The run must still succeed, with the victim's text unchanged.
TEST(RenderOutput, PlantedPartialLinksAreNeverFollowed) {
    probe::TempContent t;
    const fs::path frames = t.outside() / "frames", victim = t.outside() / "victim.txt";
    fs::create_directories(frames);
    std::ofstream(victim) << "precious";
    fs::create_symlink(victim, frames / "frame_000000.png.partial");
    fs::create_symlink(victim, t.outside() / "v.mp4.partial");
    const auto r = render_to(t.outside(), frames, "--video " + quote(t.outside() / "v.mp4"));
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(slurp(victim), "precious");
    EXPECT_TRUE(fs::is_symlink(frames / "frame_000000.png.partial"));
    // Opening the link and then renaming it into place would leave a link under the final name.
    EXPECT_FALSE(fs::is_symlink(frames / "frame_000000.png"));
}

TEST(RenderOutput, AFullDiskFailsAndLeavesOnlyWholeFrames) {
    output_testing::SmallDisk disk(64);
    // Mounting a tmpfs usually needs privileges, so a machine that refuses skips the test.
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here";
    // The script goes beside the small disk, so only the frames compete for its space.
    const auto r = render_to(disk.beside(), disk.folder(), "");
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("ok"), std::string::npos) << r.out;
    std::size_t frames = 0;
    // Every entry counts as a frame, so a leftover partial file would have to decode as a PNG too.
    for (const auto& e : fs::directory_iterator(disk.folder())) {
        render::Picture back;
        std::string problem;
        EXPECT_TRUE(render::read_png(e.path(), back, problem)) << problem;
        ++frames;
    }
    EXPECT_GT(frames, 0u);
    EXPECT_LT(frames, 31u);
}

TEST(RenderOutput, AnMp4WithoutItsIndexIsNotKept) {
    probe::TempContent t;
    const fs::path bin = t.outside() / "bin";
    fs::create_directories(bin);
    // What ffmpeg does when the disk fills before the trailer: it exits 0.
    std::ofstream(bin / "ffmpeg")
        << "#!/bin/sh\nfor last; do :; done\ncat >/dev/null\nprintf '\\0\\0\\0\\10mdat' > "
           "\"$last\"\necho '[mp4] Error writing trailer: No space left on device' >&2\nexit 0\n";
    // A file made by a stream is not executable, and the PATH search would pass over it.
    fs::permissions(bin / "ffmpeg", fs::perms::owner_all);
    const auto r =
        render_to(t.outside(), t.outside() / "frames", "--video " + quote(t.outside() / "v.mp4"),
                  bin.string() + ":/usr/bin:/bin");
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_NE(r.err.find("Error writing trailer"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(t.outside() / "v.mp4"));
}

// Both ends of the range are accepted, and 13, one past the top, is refused with exit code 2,
// unlike the 1 of a run that fails midway.
TEST(RenderOutput, TakesAPngLevelFromZeroToTwelve) {
    probe::TempContent t;
    EXPECT_EQ(render_to(t.outside(), t.outside() / "small", "--png-level 12").code, 0);
    EXPECT_EQ(render_to(t.outside(), t.outside() / "stored", "--png-level 0").code, 0);
    // The same first frame is compared, so the level is the one thing that differs.
    EXPECT_LT(fs::file_size(t.outside() / "small/frame_000000.png"),
              fs::file_size(t.outside() / "stored/frame_000000.png"));
    const auto r = render_to(t.outside(), t.outside() / "bad", "--png-level 13");
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("--png-level"), std::string::npos) << r.err;
}

}  // namespace
