// The authoring walk-through of docs/authoring.md ("From nothing to a
// preview"), run as written: a package from `arprint new`, extended by the
// files in tests/e2e/walkthrough/ (one target, one Timeline), through
// check, play, render --preview and demo on the demo's clip. The page must
// show those files as they are, so the two cannot drift apart.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <opencv2/imgcodecs.hpp>

#include "scenefile/json_text.hpp"
#include "scenefile/temp_content.hpp"
#include "support/shell_command.hpp"

namespace {

namespace fs = std::filesystem;
using scenefile::Json;
using testing_support::quote;
using testing_support::slurp;

const fs::path kSource = ARPRINT_SOURCE_DIR;
const fs::path kFiles = kSource / "tests/e2e/walkthrough";

// The page's copy of a file: its text without the final line break.
std::string as_shown(const fs::path& file) {
    std::string text = slurp(file);
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

TEST(Walkthrough, ThePageShowsThePackageFilesAsTheyAre) {
    const std::string page = slurp(kSource / "docs/authoring.md");
    ASSERT_NE(page.find("## From nothing to a preview"), std::string::npos);
    for (const char* file : {"Card.json", "target_b.json", "target_b.session", "demo.session"}) {
        SCOPED_TRACE(file);
        const std::string text = as_shown(kFiles / file);
        ASSERT_FALSE(text.empty());
        EXPECT_NE(page.find("\n" + text + "\n"), std::string::npos)
            << "docs/authoring.md does not show tests/e2e/walkthrough/" << file
            << " as it is: copy it into the page again";
    }
}

class WalkthroughRun : public ::testing::Test {
protected:
    // `arprint WORDS` run in the scratch folder, as the page runs them.
    testing_support::CommandOutcome arprint(const std::string& words) {
        return testing_support::run_captured(
            "cd " + quote(dir()) + " && " + quote(ARPRINT_BINARY) + " " + words, dir());
    }
    fs::path dir() const { return scratch_.outside(); }
    fs::path pictures() const { return dir() / "pictures"; }

    // Step 2 of the page: the picture, its licence, the build entry, the
    // material, the scene object after Target_A and the scripts.
    void add_target_b() const {
        fs::copy_file(kSource / "content/demo/targets/target_a.png",
                      pictures() / "targets/target_b.png");
        std::ofstream(pictures() / "targets/LICENCE.txt", std::ios::app)
            << "target_b.png: baboon.jpg from Debian's opencv-doc package\n";
        Json build = Json::parse(slurp(pictures() / "build.json"));
        build["targets"].push_back(
            {{"name", "Target_B"}, {"image", "targets/target_b.png"}, {"width", 0.21}});
        std::ofstream(pictures() / "build.json") << build.dump(2);
        Json scene = Json::parse(slurp(pictures() / "scenes/main.json"));
        Json& objects = scene["objects"];
        ASSERT_EQ(objects[1]["name"], "Target_A");
        objects.insert(objects.begin() + 2, Json::parse(slurp(kFiles / "target_b.json")));
        std::ofstream(pictures() / "scenes/main.json") << scene.dump(2);
        for (const char* file : {"target_b.session", "demo.session"})
            fs::copy_file(kFiles / file, pictures() / file);
        fs::copy_file(kFiles / "Card.json", pictures() / "materials/Card.json");
    }

private:
    probe::TempContent scratch_;
};

TEST_F(WalkthroughRun, NewExtendCheckPlayPreviewAndDemo) {
    const auto made = arprint("new pictures");
    ASSERT_EQ(made.code, 0) << made.err;
    EXPECT_EQ(made.out.substr(0, made.out.find('\n')), "wrote 17 files to pictures");
    add_target_b();

    const auto checked = arprint("check --werror pictures");
    ASSERT_EQ(checked.code, 0) << checked.out << checked.err;
    EXPECT_NE(checked.out.find("target Target_B: quality"), std::string::npos) << checked.out;
    EXPECT_NE(checked.out.find("ok: 2 scenes, 72 objects, 98 components, 2 materials"),
              std::string::npos)
        << checked.out;

    const auto played = arprint("play pictures --script pictures/target_b.session");
    ASSERT_EQ(played.code, 0) << played.err;
    EXPECT_EQ(played.out, "ok: 2 expectations, 601 frames, 0 errors logged\n");

    const auto previewed = arprint(
        "render pictures --preview Target_B --pose 20,-15 --frames 0..150 --every 30 --out "
        "preview");
    ASSERT_EQ(previewed.code, 0) << previewed.err;
    EXPECT_EQ(previewed.out, "ok: 6 frames in preview\n");
    // The card at the frame's centre: red at the found, yellow once the
    // Timeline's fade is over (1 s to 2 s after it).
    const auto centre = [&](int frame) {
        char name[32];
        std::snprintf(name, sizeof name, "frame_%06d.png", frame);
        const cv::Mat picture = cv::imread((dir() / "preview" / name).string());
        return picture.empty() ? cv::Vec3b() : picture.at<cv::Vec3b>(640, 360);
    };
    EXPECT_EQ(centre(0), cv::Vec3b(0, 0, 255));
    EXPECT_EQ(centre(150), cv::Vec3b(0, 255, 255));

    const auto misspelt = arprint("render pictures --preview Target_b --out preview");
    EXPECT_EQ(misspelt.code, 2);
    EXPECT_EQ(misspelt.err,
              "error: --preview Target_b: expected a target of build.json (Target_A, Target_B), "
              "found \"Target_b\", did you mean \"Target_B\"?\n");

    // The tracker must find both pictures in the clip for the script's
    // expectations to hold.
    const auto demo = arprint("demo pictures --script pictures/demo.session --video " +
                              quote(ARPRINT_DEMO_CLIP) + " --out demo-out --quiet");
    ASSERT_EQ(demo.code, 0) << demo.out << demo.err;
    EXPECT_NE(demo.out.find("0 errors logged"), std::string::npos) << demo.out;
    EXPECT_TRUE(fs::exists(dir() / "demo-out/demo-contact.png"));
}

}  // namespace
