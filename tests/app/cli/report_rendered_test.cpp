// `render --report`: each picture on the page is the one drawn in its own
// frame, and the frames it marks are the ones that have one.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "app/report/report_thumbnails.hpp"
#include "render/png.hpp"
#include "scenefile/temp_content.hpp"

namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string picture_of(const fs::path& frames, std::uint64_t frame) {
    char name[32];
    std::snprintf(name, sizeof name, "frame_%06llu.png", static_cast<unsigned long long>(frame));
    render::Picture p;
    std::string problem;
    EXPECT_TRUE(render::read_png(frames / name, p, problem)) << problem;
    return app::jpeg_data_uri(p.width, p.height, p.rgba);
}

TEST(RenderedReport, EachThumbnailIsThePictureDrawnInItsFrame) {
    probe::TempContent t;
    const fs::path script = t.outside() / "s.session", frames = t.outside() / "frames",
                   page = t.outside() / "page.html";
    // Two onboarding steps (frames 300 and 360 at 60 fps) and a check that
    // fails in frame 330; the rest of the run has no marks but log lines.
    std::ofstream(script) << "fps 60\n"
                             "at 5 click Canvas/Panel_0/Next\n"
                             "at 5.5 expect active Canvas/Panel_0\n"
                             "at 6 click Canvas/Panel_1/Next\n"
                             "end 6.1\n";
    const std::string command = std::string("'") + ARPRINT_BINARY + "' render '" +
                                ARPRINT_SOURCE_DIR + "/content/demo' --script '" + script.string() +
                                "' --out '" + frames.string() +
                                "' --size 36x64 --quiet --report '" + page.string() + "' 2>'" +
                                (t.outside() / "err").string() + "'";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << command;
    ASSERT_EQ(WEXITSTATUS(status), 1) << slurp(t.outside() / "err");  // the failed check
    ASSERT_TRUE(fs::exists(frames / "trace.jsonl"));

    const std::string html = slurp(page);
    const std::regex thumb(
        "<img class=\"thumb\" data-frame=\"(\\d+)\" alt=\"frame \\d+\" "
        "src=\"(data:image/jpeg;base64,[A-Za-z0-9+/=]+)\">");
    std::vector<std::uint64_t> pictured;
    for (std::sregex_iterator it(html.begin(), html.end(), thumb), end; it != end; ++it) {
        const std::uint64_t frame = std::stoull((*it)[1]);
        pictured.push_back(frame);
        EXPECT_EQ((*it)[2].str(), picture_of(frames, frame)) << "frame " << frame;
    }
    // The scene switch from the splash, both clicks and the failure.
    ASSERT_GE(pictured.size(), 4u);
    for (const std::uint64_t f : {300u, 330u, 360u})
        EXPECT_NE(std::find(pictured.begin(), pictured.end(), f), pictured.end()) << f;
    // The click changed the picture in its own frame: a frame late would
    // not match.
    EXPECT_NE(picture_of(frames, 299), picture_of(frames, 300));
}

// With an MP4 of the whole run, the page embeds it by its path from the
// page's folder; a selection of frames is not the run's video, so none.
TEST(RenderedReport, EmbedsTheRunsVideoOnlyWhenItHoldsEveryFrame) {
    if (std::system("command -v ffmpeg >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "ffmpeg is not installed";
    probe::TempContent t;
    const fs::path script = t.outside() / "s.session";
    fs::create_directories(t.outside() / "pages");
    std::ofstream(script) << "fps 10\nend 0.5\n";
    const auto render = [&](const std::string& more) {
        const std::string command =
            std::string("'") + ARPRINT_BINARY + "' render '" + ARPRINT_SOURCE_DIR +
            "/content/demo' --script '" + script.string() + "' --out '" +
            (t.outside() / "frames").string() + "' --mp4 '" + (t.outside() / "run.mp4").string() +
            "' --size 36x64 --quiet --report '" + (t.outside() / "pages/page.html").string() +
            "' " + more + " 2>'" + (t.outside() / "err").string() + "'";
        const int status = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << slurp(t.outside() / "err");
        return slurp(t.outside() / "pages/page.html");
    };
    EXPECT_NE(
        render("").find("<video id=\"video\" controls preload=\"metadata\" src=\"../run.mp4\""),
        std::string::npos);
    EXPECT_EQ(render("--every 2").find("<video"), std::string::npos);
}

}  // namespace
