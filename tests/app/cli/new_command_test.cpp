/*
 * Drives the built binary through `new` and then runs the other commands on the package it wrote.
 * Each test has its own scratch folder and begins by making the package there, because the later
 * steps read, damage or strip the files that `new` left. Results are judged from outside: the exit
 * code, the text on the two output streams, and the files on disk. Where two runs are compared,
 * they share one package and one script, so only the thing under test differs.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "scenefile/temp_content.hpp"
#include "support/shell_command.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::quote;
using testing_support::slurp;

class NewPackage : public ::testing::Test {
protected:
    // Runs in the scratch folder, so a relative path in `args` would resolve there. Callers quote
    // their own paths, since `args` goes into the command line as it stands.
    testing_support::CommandOutcome arprint(const std::string& args) {
        return testing_support::run_captured(quote(ARPRINT_BINARY) + " " + args, scratch.outside());
    }
    fs::path package() const { return scratch.outside() / "pkg"; }
    probe::TempContent scratch;
};

TEST_F(NewPackage, PassesCheckAndItsOwnSessionAtOnce) {
    const auto made = arprint("new " + quote(package()));
    ASSERT_EQ(made.code, 0) << made.err;
    EXPECT_TRUE(fs::exists(package() / "targets/LICENCE.txt"));
    EXPECT_TRUE(fs::exists(package() / "shaders/unlit/texture.frag"));

    const auto checked = arprint("check --werror " + quote(package()));
    EXPECT_EQ(checked.code, 0) << checked.out << checked.err;
    // The script is the one `new` wrote into the package, so package and session are tested as a
    // pair.
    const auto played =
        arprint("play " + quote(package()) + " --script " + quote(package() / "main.session"));
    EXPECT_EQ(played.code, 0) << played.out << played.err;
}

// A target picture that cannot be decoded fails every run that tracks, so
// check fails on it at its build.json entry instead of saying "ok".
TEST_F(NewPackage, CheckFailsOnATargetPictureThatCannotBeDecoded) {
    ASSERT_EQ(arprint("new " + quote(package())).code, 0);
    // Keeps the file name that build.json refers to, so the entry still resolves and only decoding
    // can fail. The temporary stream closes at the end of this statement, before check reads the
    // file.
    std::ofstream(package() / "targets/target_a.png", std::ios::binary) << "not a picture";
    const auto checked = arprint("check " + quote(package()));
    EXPECT_EQ(checked.code, 1) << checked.out;
    EXPECT_NE(checked.err.find("error: /targets/0/image: expected a picture the tracker can read"),
              std::string::npos)
        << checked.err;
    EXPECT_EQ(checked.out.find("ok:"), std::string::npos) << checked.out;
}

TEST_F(NewPackage, TakesAnEmptyFolderAndRefusesAnyOther) {
    fs::create_directories(package());
    EXPECT_EQ(arprint("new " + quote(package())).code, 0);

    // The folder now holds the package from the first call, so the same command that succeeded on
    // it empty must refuse.
    const auto again = arprint("new " + quote(package()));
    EXPECT_EQ(again.code, 2);
    EXPECT_NE(again.err.find("holds files"), std::string::npos) << again.err;

    const fs::path file = scratch.outside() / "notes.txt";
    std::ofstream(file) << "mine";
    const auto on_file = arprint("new " + quote(file));
    EXPECT_EQ(on_file.code, 2);
    EXPECT_EQ(slurp(file), "mine");
}

// Without shaders/ the renderer's built-in shaders of the same names draw:
// the frames are those of the package with its shaders, never magenta.
TEST_F(NewPackage, DrawsTheSameWithoutItsShaders) {
    ASSERT_EQ(arprint("new " + quote(package())).code, 0);
    const fs::path script = scratch.outside() / "found.session";
    // The target is found at 5 s and the run ends at 6.6 s, which leaves 96 frames at 60 fps after
    // the find.
    std::ofstream(script)
        << "fps 60\nat 4.5 click Canvas/Menu/Skip\nat 5 found Target_A\nend 6.6\n";
    const auto render = [&](const std::string& out) {
        return arprint("render " + quote(package()) + " --script " + quote(script) +
                       " --size 90x160 --quiet --out " + quote(scratch.outside() / out));
    };
    const auto with = render("with");
    ASSERT_EQ(with.code, 0) << with.err;
    // Removed only after the first render, which needs the package's own shaders.
    fs::remove_all(package() / "shaders");
    const auto without = render("without");
    ASSERT_EQ(without.code, 0) << without.err;
    EXPECT_EQ(without.err.find("magenta"), std::string::npos) << without.err;

    // 6.6 s at 60 fps is frame 396, counted from 0: the last one of the run.
    const std::string last = "frame_000396.png";
    const std::string drawn = slurp(scratch.outside() / "with" / last);
    // Two empty reads would compare equal below without any picture having been compared.
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(slurp(scratch.outside() / "without" / last), drawn);
}

// A run that draws gives its cameras the picture's aspect as each scene
// loads; a headless play keeps the authored one.
TEST_F(NewPackage, DrawnCamerasTakeThePicturesAspect) {
    ASSERT_EQ(arprint("new " + quote(package())).code, 0);
    const fs::path script = scratch.outside() / "aspect.session";
    // 0.5 is the aspect of the 40x80 picture rendered below: 40 / 80.
    std::ofstream(script) << "fps 60\nat 2.1 expect field ARCamera#Camera.aspect == 0.5\nend 2.2\n";
    const auto drawn =
        arprint("render " + quote(package()) + " --script " + quote(script) +
                " --size 40x80 --quiet --frames 0..0 --out " + quote(scratch.outside() / "frames"));
    EXPECT_EQ(drawn.code, 0) << drawn.err;
    // The same script has to fail here: the authored aspect, reported as 1.77..., is not 0.5. This
    // also shows that the expectation is really evaluated.
    const auto headless = arprint("play " + quote(package()) + " --script " + quote(script));
    EXPECT_EQ(headless.code, 1) << headless.err;
    EXPECT_NE(headless.err.find("1.77"), std::string::npos) << headless.err;
}

}  // namespace
