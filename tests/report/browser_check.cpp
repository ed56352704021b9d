// Opens the report page of a demo run in a real browser (Debian's chromium,
// headless) and checks what it shows: the lanes, the marks, the failed
// expectation the run opens at, that a hostile object name stayed text (its
// markup would set document.title), and that a screenshot is not blank.
// Then the same for the page of the run rendered (`render --report`): its
// marks carry thumbnails of their frames, the record panel it opens at shows
// the failure's, and every image on it is one of those.
// Every page has its summary on top (scenes, the failed expectation as a
// link to its frame), labels beside its marks, the record beside the
// timeline and the cursor at the frame it opened at. Last, a page with the
// rendered run's video (made here with ffmpeg from its frames) opened at
// "#frame=30": the video seeks to frame 30 and the cursor stands there.
//
// Usage: report_browser_check ARPRINT CONTENT SCRIPT WORK_FOLDER

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/report/report_page.hpp"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace {

namespace fs = std::filesystem;

// A hung browser must not hang the test run.
constexpr int kBrowserSeconds = 60;

std::string quote(const std::string& s) {
    std::string out = "'";
    for (char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

int run(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string find_on_path(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        const fs::path candidate = fs::path(dir.empty() ? "." : dir) / name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return {};
}

int failures = 0;
void check(bool ok, const std::string& what) {
    if (!ok) {
        ++failures;
        std::cerr << "FAILED: " << what << '\n';
    }
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The browser, headless, with a profile of its own; it runs as root only
// without its sandbox, so the flag is passed there rather than skipping.
std::string browser_command(const std::string& chromium, const fs::path& profile) {
    std::string c = "timeout --kill-after=5 " + std::to_string(kBrowserSeconds) + " " +
                    quote(chromium) +
                    " --headless --disable-gpu --no-first-run --disable-background-networking"
                    " --disable-component-update --disable-sync --user-data-dir=" +
                    quote(profile.string());
    if (::geteuid() == 0) c += " --no-sandbox";
    return c;
}

// Every <img> of the page is a thumbnail of ours: a data: JPEG or the
// hover box's (empty until hovered), never anything with a handler.
void check_images_are_thumbnails(const std::string& dom) {
    std::size_t images = 0;
    for (std::size_t at = dom.find("<img"); at != std::string::npos;
         at = dom.find("<img", at + 1)) {
        const std::string tag = dom.substr(at, dom.find('>', at) - at + 1);
        ++images;
        const bool ours = tag.find(" src=\"data:image/jpeg;base64,") != std::string::npos ||
                          tag.starts_with("<img id=\"hover-thumb\"");
        check(ours && tag.find(" on") == std::string::npos,
              "an image of ours: " + tag.substr(0, 80));
    }
    check(images > 2, "the rendered page has thumbnails");
}

void check_thumbnails(const std::string& dom) {
    check_images_are_thumbnails(dom);
    // The click at 0.1 s (frame 6) and the failure in frame 18 have pictures,
    // and their marks name them.
    for (const char* frame : {"6", "18"}) {
        check(contains(dom, std::string("<img class=\"thumb\" data-frame=\"") + frame + "\""),
              std::string("a thumbnail of frame ") + frame);
        check(
            contains(dom, std::string("data-frame=\"") + frame + "\" data-thumb=\"" + frame + "\""),
            std::string("the marks of frame ") + frame + " name its thumbnail");
    }
    // The failed run opens at frame 18, its picture in the record panel.
    const std::size_t at = dom.find("<img id=\"record-thumb\"");
    const std::string tag =
        at == std::string::npos ? std::string() : dom.substr(at, dom.find('>', at) - at + 1);
    check(contains(tag, "alt=\"frame 18\"") && contains(tag, "src=\"data:image/jpeg;base64,") &&
              !contains(tag, "hidden"),
          "the record panel shows frame 18's thumbnail, saw " + tag.substr(0, 120));
}

// The summary, the record beside the timeline, the labels and the cursor.
void check_layout(const std::string& dom) {
    check(contains(dom, "<ul id=\"overview\">"), "the summary on top");
    check(contains(dom,
                   "<b>Failed expectations</b> <br><span class=\"goto\" data-frame=\"18\">"
                   "frame 18 (0.30 s)</span> line 7: expected inactive Canvas/Info, saw active"),
          "the failed expectation in the summary, linked to frame 18");
    check(contains(dom, "<b>Scenes</b> scene 0 "), "the scenes in the summary");
    check(contains(dom, "</main>\n<aside id=\"record\">"), "the record beside the timeline");
    check(contains(dom, "position: sticky; top: 0;"), "the ruler stays on screen");
    check(contains(dom, "<div class=\"mark-labels\"><span style=\"left:") &&
              contains(dom, ">click Open</span>"),
          "the marks are labelled (\"click Canvas/Open\" as \"click Open\")");
    check(contains(dom, "<div id=\"cursor\" data-frame=\"18\""), "the cursor at frame 18");
}

void check_dom(const std::string& dom, bool rendered) {
    check_layout(dom);
    // The page's script ran: it drew the ruler and opened the first failure.
    const std::size_t open = dom.find("<title>"), close = dom.find("</title>");
    const std::string title = open != std::string::npos && close > open
                                  ? dom.substr(open + 7, close - open - 7)
                                  : std::string();
    check(title.starts_with("Run report: ") && title.ends_with("demo.session"),
          "the hostile name did not change document.title, saw \"" + title + "\"");
    check(contains(dom, "id=\"record-title\">Frame 18 (0.300 s)"),
          "the failed run opens at its first failure, frame 18");
    check(contains(dom, "&quot;saw&quot;: &quot;active&quot;") ||
              contains(dom, "\"saw\": \"active\""),
          "the first failure's record is shown");
    check(contains(dom, "<text x="), "the ruler is drawn");
    // Lanes: an object, the routine by name, the hostile name as text.
    check(contains(dom, ">Info</span>"), "a lane for Canvas/Info");
    check(contains(dom, ">ImageCicle2.LogoIE</span>"), "a routine lane named by its routine");
    check(contains(dom, ">Hostile &lt;img src=x onerror=\"document.title='pwned'\"&gt;&lt;svg"),
          "the hostile name shows as text in its lane");
    if (rendered)
        check_thumbnails(dom);
    else
        check(!contains(dom, "<img"), "no image element was made from the hostile name");
    check(!contains(dom, "<svg onload"), "no element was made from the hostile name");
    // Marks: events, passed and failed expectations with the failure text.
    check(contains(dom, "class=\"mark event\""), "event marks");
    check(contains(dom, "class=\"mark pass\""), "passed expectation marks");
    check(contains(dom, "class=\"mark fail current\"") || contains(dom, "class=\"mark fail\""),
          "a failed expectation mark");
    check(contains(dom, "line 7: expected inactive Canvas/Info, saw active"),
          "the failure text on its mark");
    check(contains(dom, "class=\"band band1\""), "the scene switch as a band");
}

void check_screenshot(const fs::path& png) {
    int w = 0, h = 0, channels = 0;
    unsigned char* pixels = stbi_load(png.c_str(), &w, &h, &channels, 3);
    check(pixels != nullptr, "the screenshot decodes as PNG");
    if (!pixels) return;
    double sum = 0, sum2 = 0;
    const std::size_t n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    std::size_t coloured = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char* p = pixels + 3 * i;
        const double y = 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
        sum += y;
        sum2 += y * y;
        if (std::abs(p[0] - p[2]) > 40) ++coloured;  // bars and marks, not grey text
    }
    stbi_image_free(pixels);
    const double mean = sum / static_cast<double>(n);
    const double variance = sum2 / static_cast<double>(n) - mean * mean;
    std::cerr << "screenshot " << w << "x" << h << ": luminance variance " << variance << ", "
              << coloured << " coloured pixels\n";
    check(variance > 50.0, "the screenshot is not blank");
    check(coloured > 500, "the screenshot shows coloured bars and marks");
}

// The page's DOM once its script ran, as chromium serialises it.
// `extra` is added to the browser's flags, `fragment` to the page's URL.
std::string dump_dom(const std::string& chromium, const fs::path& profile, const fs::path& page,
                     const std::string& extra = "", const std::string& fragment = "") {
    const std::string name = page.stem().string();
    const fs::path dom = page.parent_path() / (name + ".dom.html"),
                   log = page.parent_path() / (name + ".dom.err");
    const int dumped = run(browser_command(chromium, profile / name) + extra + " --dump-dom " +
                           quote("file://" + fs::absolute(page).string() + fragment) + " >" +
                           quote(dom.string()) + " 2>" + quote(log.string()));
    check(dumped == 0, "chromium --dump-dom of " + page.string() + " exits 0, saw " +
                           std::to_string(dumped) + " (see " + log.string() + ")");
    return slurp(dom);
}

// The DOM of the video page opened at `fragment`, once its video was sought
// (headless, the DOM may be dumped before the media thread has sought, about
// one start in three here, so a few starts are allowed); its <video> tag.
std::string dump_sought(const std::string& chromium, const fs::path& profile, const fs::path& page,
                        const std::string& fragment, std::string& tag) {
    std::string dom;
    tag.clear();
    for (int start = 0; start < 6 && !contains(tag, "data-frame="); ++start) {
        dom = dump_dom(chromium, profile, page, " --virtual-time-budget=5000", fragment);
        const std::size_t at = dom.find("<video id=\"video\"");
        tag = at == std::string::npos ? std::string() : dom.substr(at, dom.find('>', at) - at + 1);
    }
    return dom;
}

// The rendered run's page with its video. Opened at frame 30, the video is
// sought there (its own time, read back, is frame 30's) and the cursor
// stands there. Opened at the video's 0.75 s, the cursor follows the video
// to frame 45 and shows its record. The policy lets the page load only
// that local file.
void check_video(const std::string& chromium, const fs::path& profile, const fs::path& work) {
    if (find_on_path("ffmpeg").empty()) {
        std::cerr << "note: ffmpeg is not on PATH, so the video page is not checked\n";
        return;
    }
    const fs::path clip = work / "clip.mp4", page = work / "video.html";
    const int made = run("ffmpeg -loglevel error -y -framerate 60 -i " +
                         quote((work / "frames" / "frame_%06d.png").string()) +
                         " -pix_fmt yuv420p -c:v libx264 -preset veryfast " + quote(clip.string()) +
                         " 2>" + quote((work / "ffmpeg.err").string()));
    check(made == 0, "ffmpeg made the clip, saw exit " + std::to_string(made));
    std::string problem;
    check(
        app::write_report(work / "frames" / "trace.jsonl", page, "demo.session", problem, {}, clip),
        "the page with a video is written: " + problem);
    std::string tag;
    std::string dom = dump_sought(chromium, profile, page, "#frame=30", tag);
    check(contains(dom, "media-src 'self'\">"), "the policy allows the local video");
    check(contains(tag, "src=\"clip.mp4\""), "the video by its path beside the page: " + tag);
    check(contains(tag, "data-frame=\"30\""),
          "the video was sought to frame 30, saw " + tag.substr(0, 160));
    check(contains(dom, "<div id=\"cursor\" data-frame=\"30\""), "the cursor at frame 30");
    check(contains(dom, "id=\"record-title\">Frame 30 (0.500 s)"), "frame 30's record is shown");
    dom = dump_sought(chromium, profile, page, "#t=0.75", tag);
    check(contains(tag, "data-frame=\"45\""), "the video at 0.75 s is frame 45, saw " + tag);
    check(contains(dom, "<div id=\"cursor\" data-frame=\"45\""), "the cursor follows the video");
    check(contains(dom, "id=\"record-title\">Frame 45 (0.750 s)"), "frame 45's record is shown");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::cerr << "usage: report_browser_check ARPRINT CONTENT SCRIPT WORK_FOLDER\n";
        return 2;
    }
    const std::string chromium = find_on_path("chromium");
    if (chromium.empty()) {
        std::cerr << "FAILED: chromium is not on PATH: install Debian's package \"chromium\" "
                     "(scripts/install-deps.sh does)\n";
        return 1;
    }
    const fs::path work = argv[4];
    fs::remove_all(work);
    fs::create_directories(work);
    const fs::path page = work / "demo.html";
    // The demo run fails one expectation on purpose.
    const int played = run(quote(argv[1]) + " play " + quote(argv[2]) + " --script " +
                           quote(argv[3]) + " --quiet --report " + quote(page.string()) + " 2>" +
                           quote((work / "play.err").string()));
    check(played == 1, "the demo run fails (exit 1), saw exit " + std::to_string(played));
    check(fs::exists(page), "the page is written for a failed run");
    if (failures > 0) return 1;

    std::string profile_pattern = (fs::temp_directory_path() / "arprint-chromium-XXXXXX").string();
    if (::mkdtemp(profile_pattern.data()) == nullptr) {
        std::cerr << "FAILED: cannot make a browser profile folder\n";
        return 1;
    }
    const fs::path profile = profile_pattern;
    const fs::path shot = work / "shot.png";
    check_dom(dump_dom(chromium, profile, page), false);
    const std::string url = "file://" + fs::absolute(page).string();
    const int shot_code = run(browser_command(chromium, profile / "shot") +
                              " --window-size=1200,700 --screenshot=" + quote(shot.string()) + " " +
                              quote(url) + " 2>" + quote((work / "shot.err").string()));
    check(shot_code == 0, "chromium --screenshot exits 0, saw " + std::to_string(shot_code));
    check_screenshot(shot);

    // The same run rendered, small: its page has the pictures.
    const fs::path rendered = work / "rendered.html";
    const int drawn =
        run(quote(argv[1]) + " render " + quote(argv[2]) + " --script " + quote(argv[3]) +
            " --out " + quote((work / "frames").string()) + " --size 90x160 --quiet --report " +
            quote(rendered.string()) + " 2>" + quote((work / "render.err").string()));
    check(drawn == 1, "the rendered demo run fails (exit 1), saw exit " + std::to_string(drawn) +
                          " (see " + (work / "render.err").string() + ")");
    check(fs::exists(rendered), "the rendered run's page is written");
    if (fs::exists(rendered)) check_dom(dump_dom(chromium, profile, rendered), true);
    check_video(chromium, profile, work);
    std::error_code ec;
    fs::remove_all(profile, ec);
    if (failures == 0) std::cerr << "report page checked in chromium\n";
    return failures == 0 ? 0 : 1;
}
