// The front `arprint` hands `check` to arprint-check and the commands that
// draw, track or open a window to arprint-full, each in its own
// executable's folder: found through a link to the front from elsewhere,
// and never taken from PATH or the working folder.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "scenefile/temp_content.hpp"
#include "support/shell_command.hpp"

namespace {

namespace fs = std::filesystem;

using testing_support::quote;

class HandedOn : public ::testing::Test {
protected:
    HandedOn() {
        // A planted part on PATH and in the working folder.
        fs::create_directories(t.outside() / "bin");
        for (const std::string part : {"arprint-full", "arprint-check"})
            for (const fs::path& planted : {t.outside() / "bin" / part, t.outside() / part}) {
                std::ofstream(planted) << "#!/bin/sh\necho planted\n";
                fs::permissions(planted, fs::perms::owner_all);
            }
    }
    // The help `args` ask of `part`, without its usage line (which names the part).
    std::string help_without_usage(const fs::path& part, const std::string& args) const {
        std::string help = run(part, args).out;
        const auto usage = help.find("Usage:");
        if (usage != std::string::npos) help.erase(usage, help.find('\n', usage) - usage);
        return help;
    }
    testing_support::CommandOutcome run(const fs::path& front, const std::string& args) const {
        return testing_support::run_captured(
            "PATH=" + quote(t.outside() / "bin") + ":\"$PATH\" " + quote(front) + " " + args,
            t.outside());
    }
    probe::TempContent t;
};

TEST_F(HandedOn, ALinkToTheFrontFindsTheFullPartBesideTheRealExecutable) {
    fs::create_directories(t.outside() / "links");
    const fs::path link = t.outside() / "links/arprint";
    fs::create_symlink(ARPRINT_BINARY, link);
    const auto r = run(link, "render --help");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("--mp4"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("planted"), std::string::npos);
    const auto check = run(link, "check --help");
    EXPECT_EQ(check.code, 0) << check.err;
    EXPECT_NE(check.out.find("--werror"), std::string::npos) << check.out;
    EXPECT_EQ(check.out.find("planted"), std::string::npos);
}

TEST_F(HandedOn, AFrontWithoutItsPartsSaysSoAndRunsNothingElse) {
    fs::create_directories(t.outside() / "alone");
    const fs::path front = t.outside() / "alone/arprint";
    fs::copy_file(ARPRINT_BINARY, front);
    struct Case {
        std::string command, part;
    };
    for (const auto& [command, part] :
         {Case{"check", "arprint-check"}, Case{"track", "arprint-full"},
          Case{"render", "arprint-full"}, Case{"demo", "arprint-full"},
          Case{"run", "arprint-full"}}) {
        const auto r = run(front, command + " --help");
        EXPECT_EQ(r.code, 1) << command;
        EXPECT_EQ(r.out, "") << command;
        EXPECT_EQ(r.err, "error: cannot run " + command + ": " +
                             (front.parent_path() / part).string() +
                             ": No such file or directory (" + part +
                             " is built and installed beside arprint)\n");
    }
    // The front's own commands need no full part.
    const auto own = run(front, "schema --kind build");
    EXPECT_EQ(own.code, 0) << own.err;
}

// Every command of arprint-full is one of the front's or handed on, with
// the same line in the help: a command added to one part only shows here.
TEST_F(HandedOn, TheFrontListsEveryCommandOfTheFullPart) {
    const fs::path front = ARPRINT_BINARY;
    const auto help_of = [this](const fs::path& part) {
        return help_without_usage(part, "--help");
    };
    const std::string full = help_of(front.parent_path() / "arprint-full");
    EXPECT_NE(full.find("render"), std::string::npos) << full;
    EXPECT_EQ(help_of(front), full);
}

// arprint-check holds the one command of arprint-full that it runs, flags
// and help alike.
TEST_F(HandedOn, TheCheckPartsCheckIsTheFullParts) {
    const fs::path folder = fs::path(ARPRINT_BINARY).parent_path();
    const std::string full = help_without_usage(folder / "arprint-full", "check --help");
    EXPECT_NE(full.find("--werror"), std::string::npos) << full;
    EXPECT_EQ(help_without_usage(folder / "arprint-check", "check --help"), full);
}

}  // namespace
