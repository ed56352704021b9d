// Files written whole or not at all: every write and the close checked, a
// temporary of its own beside the target, nothing left behind on failure.

#include "output/atomic_file.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <vector>

#include "tests/output/read_back.hpp"
#include "tests/output/small_disk.hpp"
#include "tests/scenefile/temp_content.hpp"

namespace {

namespace fs = std::filesystem;
using output_testing::names_in;
using output_testing::slurp;

// A view without a copy. Given a literal, the temporary string lives until the end of the full
// expression, so the span may be passed straight to a call but not kept.
std::span<const std::uint8_t> bytes_of(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

TEST(AtomicFile, AWriteToAFullDeviceIsAnError) {
    // On Linux every write to this device fails with ENOSPC, which gives a full disk without
    // filling one. write_all hands back that errno value itself.
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    if (full < 0) GTEST_SKIP() << "no /dev/full";
    const std::vector<std::uint8_t> bytes(100, 7);
    EXPECT_EQ(output::write_all(full, bytes), ENOSPC);
    ::close(full);
}

TEST(AtomicFile, ReplacesTheTargetOnlyOnCommit) {
    probe::TempContent t;
    const fs::path target = t.outside() / "page.html";
    std::ofstream(target) << "earlier";
    std::string problem;
    {
        // The inner scope ends the file's life without a commit, so its destructor has to remove
        // the temporary.
        output::AtomicFile file;
        ASSERT_TRUE(file.open(target, problem)) << problem;
        ASSERT_TRUE(file.write(bytes_of("later"), problem)) << problem;
        // The new bytes are written by now, but to the temporary; a reader of the target still
        // sees the old ones.
        EXPECT_EQ(slurp(target), "earlier");
    }  // never committed
    // "content" is the folder TempContent makes for itself. A third name here would be a temporary
    // left behind.
    EXPECT_EQ(names_in(t.outside()), (std::vector<std::string>{"content", "page.html"}));
    EXPECT_EQ(slurp(target), "earlier");
    // The one-call form goes through open, write and commit, so the target changes at once.
    ASSERT_TRUE(output::write_file(target, bytes_of("later"), problem)) << problem;
    EXPECT_EQ(slurp(target), "later");
    EXPECT_EQ(names_in(t.outside()), (std::vector<std::string>{"content", "page.html"}));
}

TEST(AtomicFile, NeverOpensAPlantedNameAndReplacesALinkNotItsTarget) {
    probe::TempContent t;
    const fs::path victim = t.outside() / "victim.txt", target = t.outside() / "out.mp4";
    std::ofstream(victim) << "precious";
    // What an attacker can guess: the fixed names of earlier versions.
    fs::create_symlink(victim, target.string() + ".partial");
    // The target is itself a link to the victim. Writing through it would change the victim;
    // replacing the name must leave a regular file instead.
    fs::create_symlink(victim, target);
    output::AtomicFile first, second;
    std::string problem;
    // Two files are open for one target at the same time, as when two runs share an output.
    ASSERT_TRUE(first.open(target, problem)) << problem;
    ASSERT_TRUE(second.open(target, problem)) << problem;
    struct stat a {
    }, b{};
    ASSERT_EQ(::fstat(first.descriptor(), &a), 0);
    ASSERT_EQ(::fstat(second.descriptor(), &b), 0);
    // Different inodes show that each has a temporary of its own. Had both opened the planted
    // link, they would have met in the victim.
    EXPECT_NE(a.st_ino, b.st_ino);
    // The commit is tried only if the write succeeded. The second file is never committed and must
    // not disturb the result.
    ASSERT_TRUE(first.write(bytes_of("video"), problem) && first.commit(problem)) << problem;
    EXPECT_EQ(slurp(victim), "precious");
    EXPECT_FALSE(fs::is_symlink(target));
    EXPECT_EQ(slurp(target), "video");
}

TEST(AtomicFile, NeverReplacesAFifoPutAtTheTargetMeanwhile) {
    probe::TempContent t;
    const fs::path target = t.outside() / "report.html";
    output::AtomicFile file;
    std::string problem;
    ASSERT_TRUE(file.open(target, problem)) << problem;
    ASSERT_TRUE(file.write(bytes_of("page"), problem)) << problem;
    // The FIFO appears after open(), so a check made there cannot have seen it. A plain rename
    // would replace it without an error, so commit() has to look at the target again.
    ASSERT_EQ(::mkfifo(target.c_str(), 0600), 0);
    EXPECT_FALSE(file.commit(problem));
    EXPECT_NE(problem.find("found a FIFO"), std::string::npos) << problem;
    EXPECT_TRUE(fs::is_fifo(target));
    // The file object is still alive here, so it is the failed commit that removed the temporary,
    // not the destructor.
    EXPECT_EQ(names_in(t.outside()), (std::vector<std::string>{"content", "report.html"}));
}

TEST(AtomicFile, OnAFullDiskFailsAndLeavesNothing) {
    output_testing::SmallDisk disk(16);
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here";
    const fs::path target = disk.folder() / "big.bin";
    std::ofstream(target) << "earlier";
    // 64 KB for a disk of 16 KB, so the write must run out of space partway.
    const std::vector<std::uint8_t> bytes(64 * 1024, 1);
    std::string problem;
    EXPECT_FALSE(output::write_file(target, bytes, problem));
    EXPECT_NE(problem.find("No space left on device"), std::string::npos) << problem;
    // The disk is a folder of its own, without the "content" folder seen in the other tests.
    EXPECT_EQ(names_in(disk.folder()), std::vector<std::string>{"big.bin"});
    EXPECT_EQ(slurp(target), "earlier");
}

TEST(AtomicFile, NamesTheFolderItCannotWriteIn) {
    probe::TempContent t;
    std::string problem;
    // The data is empty, so the failure comes from making the temporary and not from a write. The
    // missing folder is not created.
    EXPECT_FALSE(output::write_file(t.outside() / "missing/x.png", {}, problem));
    EXPECT_NE(problem.find("cannot create a file in"), std::string::npos) << problem;
    EXPECT_NE(problem.find("No such file or directory"), std::string::npos) << problem;
}

}  // namespace
