// Every file a command writes is claimed before the run starts: never over
// one of its inputs or another of its outputs, never onto a FIFO or a
// device, never through a planted link, and never "ok" after a failed write.
// The commands run as the built binary on a copy of a small content folder.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/session/trace_writer.hpp"
#include "output/small_disk.hpp"
#include "render/video_encoder.hpp"
#include "scenefile/temp_content.hpp"
#include "support/case_name.hpp"
#include "support/report_traces.hpp"
#include "support/shell_command.hpp"

namespace {

namespace fs = std::filesystem;

using Outcome = testing_support::CommandOutcome;
using testing_support::quote;
using testing_support::slurp;

// Read in place by the demo command, whereas kContent is copied for each test, so that a test can
// aim an output at a file inside the copy.
const fs::path kDemoContent = fs::path(ARPRINT_SOURCE_DIR) / "content/demo";
const fs::path kContent = fs::path(ARPRINT_SOURCE_DIR) / "tests/sessions/format/content";

// A scratch folder with a copy of the content, a script, a trace and a
// value list, each holding text a test can check is still there.
class OutputWiring : public ::testing::Test {
protected:
    // googletest builds a new fixture for every test and every parameter, so files changed by one
    // case are never seen by the next.
    OutputWiring() {
        fs::copy(kContent, t.dir(), fs::copy_options::recursive);
        // At 10 fps the end falls on frame 2, which keeps every run of the binary short.
        std::ofstream(at("s.session")) << "fps 10\nend 0.2\n";
        std::ofstream(at("t.jsonl")) << report_test::trace_line(0).dump() << '\n';
        std::ofstream(at("values.txt")) << "volume\n";
    }
    fs::path at(const std::string& relative) const { return t.outside() / relative; }
    Outcome arprint(const std::string& args) const {
        return testing_support::run_captured(quote(ARPRINT_BINARY) + " " + args, t.outside());
    }
    // `extra` comes last and unquoted, so it can carry several flags; paths in it must be quoted
    // by the caller. The frames folder is a parameter because some cases place another output
    // inside it.
    Outcome render(const std::string& extra, const fs::path& frames) const {
        return arprint("render " + quote(t.dir()) + " --script " + quote(at("s.session")) +
                       " --out " + quote(frames) + " --size 36x64 --quiet " + extra);
    }
    Outcome play(const std::string& extra) const {
        return arprint("play " + quote(t.dir()) + " --quiet --script " + quote(at("s.session")) +
                       " " + extra);
    }

    probe::TempContent t;
};

// One output path that `render` must refuse for its video, with the reason it has to give.
// `problem` is the text that follows the flag and the path in the error line.
struct Clash {
    const char* name;
    const char* target;  // relative to the scratch folder
    const char* extra;   // flags beside --video, with @ for the scratch folder
    const char* problem;
};

// Puts the folder in place of each @, so a static case table can name paths known only at run
// time: with /tmp/x, "--report @/r.html" becomes "--report /tmp/x/r.html".
std::string expand(std::string text, const fs::path& folder) {
    for (std::size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at))
        text.replace(at, 1, folder.string());
    return text;
}

class RenderVideoClash : public OutputWiring, public ::testing::WithParamInterface<Clash> {};

TEST_P(RenderVideoClash, IsRefusedBeforeAnythingIsDrawn) {
    const Clash& c = GetParam();
    const fs::path target = at(c.target);
    // The script and build.json are already there from the fixture. The report and trace targets
    // are not, so they get a text of their own, and every case has content that an early write
    // would destroy.
    if (!fs::exists(target)) {
        fs::create_directories(target.parent_path());
        std::ofstream(target) << "mine";
    }
    const std::string before = slurp(target);
    const fs::path frames = at("frames");
    const Outcome r = render("--mp4 " + quote(target) + " " + expand(c.extra, t.outside()), frames);
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_EQ(r.out, "");
    // The message must name the flag and the full path as well as the reason, so a refusal on
    // other grounds does not pass.
    EXPECT_NE(r.err.find("error: --mp4 " + target.string() + ": " + c.problem), std::string::npos)
        << r.err;
    EXPECT_EQ(slurp(target), before);
    // Looks for the first frame and not for the folder, because the trace case creates frames/
    // itself to hold its target.
    EXPECT_FALSE(fs::exists(frames / "frame_000000.png")) << "nothing is drawn";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Outputs, RenderVideoClash, ::testing::Values(
    Clash{.name = "the_script", .target = "s.session",          .extra = "",                   .problem = "expected a path that is not an input of the run, found the session script"},
    Clash{.name = "build_json", .target = "content/build.json", .extra = "",                   .problem = "expected a path outside the content folder"},
    Clash{.name = "the_report", .target = "r.html",             .extra = "--report @/r.html",  .problem = "expected a path no other output of the run writes, found the one of --report"},
    Clash{.name = "the_trace",  .target = "frames/trace.jsonl", .extra = "--report @/r.html",  .problem = "expected a path no other output of the run writes, found the one of the --report trace"}),
    testing_support::CaseName{});
// clang-format on

TEST_F(OutputWiring, LinksPlantedAtOrBesideEveryRenderOutputAreNeverFollowed) {
    if (!render::find_ffmpeg()) GTEST_SKIP() << "no ffmpeg";
    // Every link planted below leads to this one file, so a write through any of them shows up as
    // a change to its text.
    const fs::path victim = at("victim.txt"), frames = at("frames");
    fs::create_directories(frames);
    std::ofstream(victim) << "precious";
    // Four links sit at the temporary name beside an output, and the last at the final name of the
    // video itself. The run has to succeed in spite of them.
    for (const char* planted : {"v.mp4.partial", "r.html.partial", "frames/trace.jsonl.partial",
                                "frames/frame_000000.png.partial", "v.mp4"})
        fs::create_symlink(victim, at(planted));
    const Outcome r =
        render("--video " + quote(at("v.mp4")) + " --report " + quote(at("r.html")), frames);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(slurp(victim), "precious");
    for (const char* written : {"v.mp4", "r.html", "frames/frame_000000.png"}) {
        // Both checks are needed: is_symlink looks at the name itself, while file_size follows a
        // link and would report the 8 bytes of the victim.
        EXPECT_FALSE(fs::is_symlink(at(written))) << written;
        EXPECT_GT(fs::file_size(at(written)), 0u) << written;
    }
}

TEST_F(OutputWiring, ReportOntoAFifoOrADeviceLeavesItAsItIs) {
    struct Case {
        const char* name;
        mode_t mode;
        const char* problem;
    };
    // The device is /dev/null's own (1, 3), made in the scratch folder.
    const Case cases[] = {{"pipe", S_IFIFO | 0600, "found a FIFO"},
                          {"null", S_IFCHR | 0600, "found a character device"}};
    for (const Case& c : cases) {
        const fs::path node = at(c.name);
        // mknod uses the device number only for device nodes, so the FIFO case ignores the 1, 3. A
        // failure is tolerated for the device alone; for the FIFO the expectation inside turns it
        // into a test failure.
        if (::mknod(node.c_str(), c.mode, makedev(1, 3)) != 0) {
            EXPECT_NE(c.mode & S_IFMT, S_IFIFO) << "a FIFO can always be made";
            continue;  // devices need root
        }
        // Opening a FIFO for writing normally blocks until a reader comes, and there is none here,
        // so the node's type has to be found out without such an open.
        const Outcome r = arprint("report " + quote(at("t.jsonl")) + " -o " + quote(node));
        EXPECT_EQ(r.code, 1) << c.name;
        EXPECT_NE(r.err.find("error: -o " + node.string() +
                             ": expected a regular file or a new name, " + c.problem),
                  std::string::npos)
            << r.err;
        // Compares only the file type bits. A finished page renamed over the node would leave a
        // regular file here, even if the command had reported an error.
        struct stat st {};
        ASSERT_EQ(::stat(node.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & S_IFMT, c.mode & S_IFMT) << c.name << " was replaced";
    }
}

// Uses the writer directly instead of the binary, since the FIFO has to appear at an exact moment:
// after the writer is set up and before it finishes.
TEST_F(OutputWiring, ATraceNeverReplacesAFifoPutAtItsPlaceDuringTheRun) {
    const fs::path target = at("late.jsonl");
    // The name is still free at this point, so nothing can be refused yet and the refusal has to
    // come from finish().
    app::TraceWriter trace(target);
    trace.end_frame(0, 0.0, 0);
    // mkfifo fails on a name that exists, so its success also shows that the writer has put
    // nothing at the final path so far.
    ASSERT_EQ(::mkfifo(target.c_str(), 0600), 0);
    std::string problem;
    EXPECT_FALSE(trace.finish(problem));
    EXPECT_EQ(problem, target.string() + ": expected a regular file or a new name, found a FIFO");
    EXPECT_TRUE(fs::is_fifo(target));
}

// Names values.txt both as the list to read and as a file to write, once through each flag that
// writes one.
TEST_F(OutputWiring, ATraceAndItsValueListNeverShareAFile) {
    const std::string list = slurp(at("values.txt"));
    const std::string values = " --trace-values " + quote(at("values.txt"));
    for (const char* flag : {"--trace", "--report"}) {
        const std::string extra = std::string(flag) + " " + quote(at("values.txt"));
        // The --report round also asks for a trace under a new name, so that the last check can
        // show that the refusal came before the other output was made. The flag is compared as a
        // std::string because == on two char pointers would compare addresses.
        const Outcome r =
            play(extra + values +
                 (flag == std::string("--report") ? " --trace " + quote(at("new.jsonl")) : ""));
        EXPECT_EQ(r.code, 1) << flag;
        EXPECT_NE(r.err.find("error: " + std::string(flag) + " " + at("values.txt").string() +
                             ": expected a path that is not an input of the run, found the "
                             "--trace-values list"),
                  std::string::npos)
            << r.err;
        EXPECT_EQ(slurp(at("values.txt")), list);
        EXPECT_FALSE(fs::exists(at("new.jsonl")));
    }
}

TEST_F(OutputWiring, DemoRefusesAPageItCouldNotWriteInsteadOfListingIt) {
    const fs::path out = at("demo");
    // A folder at the page's name makes that one output impossible while the rest of the --out
    // folder stays writable.
    fs::create_directories(out / "demo.html");
    const Outcome r = arprint("demo " + quote(kDemoContent) + " --script " +
                              quote(at("s.session")) + " --video " + quote(ARPRINT_DEMO_CLIP) +
                              " --out " + quote(out) + " --size 36x64 --quiet --no-video");
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_EQ(r.out, "") << "neither \"ok\" nor a list of files";
    EXPECT_NE(r.err.find("error: --out " + (out / "demo.html").string() +
                         ": expected a regular file or a new name, found a folder"),
              std::string::npos)
        << r.err;
    // Neither of the other outputs may exist, which shows that the page's path is judged before
    // they are put in place.
    EXPECT_FALSE(fs::exists(out / "demo-contact.png"));
    EXPECT_FALSE(fs::exists(out / "demo.trace.jsonl"));
}

// What a command leaves on a disk with no room at all: an error, exit 1,
// no "ok", and neither the output nor a temporary of it.
struct FullDiskCase {
    // Also selects the one case that is skipped without ffmpeg, so a rename here must be repeated
    // in the test body.
    const char* name;
    const char* command;  // @ is the scratch folder, % the full disk
    // Relative to the disk's folder, and must match the path after % in `command`; otherwise the
    // check that the file is absent would pass for a name nobody writes.
    const char* output;   // on the disk
    int room = 0;         // bytes left free: the demo's trace fits, its page does not
};

class FullDisk : public OutputWiring, public ::testing::WithParamInterface<FullDiskCase> {};

TEST_P(FullDisk, FailsAndLeavesNothingBehind) {
    const FullDiskCase& c = GetParam();
    output_testing::SmallDisk disk(64);
    // Mounting can be refused to the user who runs the tests, so a missing disk is a skip and not
    // a failure.
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here";
    if (c.name == std::string("render_video") && !render::find_ffmpeg())
        GTEST_SKIP() << "no ffmpeg";
    {
        // The inner block closes the stream before the file is measured and resized, so no
        // buffered bytes are left to be written afterwards.
        std::ofstream filler(disk.folder() / "filler", std::ios::binary);
        const std::string block(4096, 'x');
        // Writes until the stream reports a failure, which is how the disk is known to be full
        // whatever its size.
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) {
        }
    }
    // Cutting the filler's tail gives back the room a case asks for. With 8192 that is two of the
    // 4096-byte blocks; with 0 the size stays the same and the disk stays full.
    fs::resize_file(disk.folder() / "filler",
                    fs::file_size(disk.folder() / "filler") - static_cast<std::uintmax_t>(c.room));
    // The scratch folder goes in first, then the disk's. In "report @/t.jsonl -o %/r.html" the
    // trace is read from the scratch folder, and only the page lands on the full disk.
    std::string command = expand(c.command, t.outside());
    for (std::size_t at = command.find('%'); at != std::string::npos; at = command.find('%', at))
        command.replace(at, 1, disk.folder().string());
    const Outcome r = arprint(command);
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_EQ(r.out.find("ok"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("error: "), std::string::npos) << r.err;
    // The final name must be absent, since a cut-off file there could pass for a finished output.
    EXPECT_FALSE(fs::exists(disk.folder() / c.output)) << c.output;
    // Recursive because the frames case writes into a subfolder of the disk. The name is searched
    // for ".partial" anywhere, so a temporary with something after that suffix is caught too.
    for (const auto& e : fs::recursive_directory_iterator(disk.folder()))
        EXPECT_EQ(e.path().filename().string().find(".partial"), std::string::npos) << e.path();
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Commands, FullDisk, ::testing::Values(
    FullDiskCase{.name = "render_video", .command = "render @/content --script @/s.session --out @/frames --size 36x64 --quiet --video %/v.mp4", .output = "v.mp4"},
    FullDiskCase{.name = "render_pngs",  .command = "render @/content --script @/s.session --out %/frames --size 36x64 --quiet",                  .output = "frames/frame_000000.png"},
    FullDiskCase{.name = "play_trace",   .command = "play @/content --script @/s.session --quiet --trace %/t.jsonl",                           .output = "t.jsonl"},
    FullDiskCase{.name = "play_report",  .command = "play @/content --script @/s.session --quiet --report %/r.html",                           .output = "r.html"},
    FullDiskCase{.name = "report_page",  .command = "report @/t.jsonl -o %/r.html",                                                             .output = "r.html"},
    FullDiskCase{.name = "demo_files",   .command = "demo " ARPRINT_SOURCE_DIR "/content/demo --script @/s.session --video " ARPRINT_DEMO_CLIP " --out % --size 36x64 --quiet --no-video", .output = "demo.html", .room = 8192}),
    testing_support::CaseName{});
// clang-format on

}  // namespace
