/*
 * Checks where a trace may be written and what a writer leaves on disk. Some tests hand a path to
 * resolve_trace_target, which answers with a resolved path or with the text of a problem; the
 * others drive a TraceWriter, which works in a temporary file beside the target and fills the
 * target when it finishes. The fixture gives each test a scratch folder holding a content folder
 * and a script, and a case adds its own files there before resolving. Tests that list the folder
 * first let the writer go out of scope, since an unfinished temporary file must be gone by then.
 */
#include "app/session/trace_writer.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <vector>

#include "host/runtime.hpp"
#include "scenefile/temp_content.hpp"
#include "support/case_name.hpp"
#include "support/shell_command.hpp"

namespace {

namespace fs = std::filesystem;

using testing_support::slurp;

// Everything in `folder`, so a test can see that nothing was left behind.
std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    // Directory iteration has no specified order, so the names are sorted to compare equal to a
    // literal list. The listing is not recursive: the content folder counts as one name.
    std::sort(names.begin(), names.end());
    return names;
}

class TraceTargetTest : public ::testing::Test {
protected:
    void SetUp() override {
        t.write("build.json", "{}");
        // The unnamed stream is closed at the end of the statement, so the text is on disk before
        // a test reads it.
        std::ofstream(script) << "end 1\n";
    }
    // Puts what a case names at `at`.
    void make(std::string_view what, const fs::path& at) const {
        // A word that matches none of these, such as the empty string, makes nothing, which leaves
        // the path as the case found it.
        if (what == "dir") fs::create_directory(at);
        if (what == "fifo") {
            ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0);
        }
        if (what == "link-to-script") fs::create_symlink(script, at);
        if (what == "link-to-content") fs::create_symlink(t.dir() / "build.json", at);
        // The link itself exists but its destination does not, so a plain existence check, which
        // follows links, would take the path for a free name.
        if (what == "dangling") fs::create_symlink(t.outside() / "nowhere", at);
    }
    app::TraceTarget resolve(const fs::path& trace) const {
        return app::resolve_trace_target(trace, script, t.dir());
    }
    probe::TempContent t;
    // Initialised from t, so it must stay declared after it: members are built in declaration
    // order.
    fs::path script = t.outside() / "s.session";
};

struct RefusedTrace {
    const char* name;
    const char* path;     // relative to the scratch folder
    const char* setup;    // what is made there first
    const char* problem;  // text the refusal contains
};

// Adds only the parameter interface, because the fixture already derives from Test and
// TestWithParam would bring in a second copy of it.
class TraceTargetRefuses : public TraceTargetTest,
                           public ::testing::WithParamInterface<RefusedTrace> {};

TEST_P(TraceTargetRefuses, BeforeAnythingIsWritten) {
    const RefusedTrace& c = GetParam();
    const fs::path trace = t.outside() / c.path;
    make(c.setup, trace);
    const app::TraceTarget r = resolve(trace);
    EXPECT_TRUE(r.path.empty()) << r.path;
    EXPECT_NE(r.problem.find(c.problem), std::string::npos) << r.problem;
    // Opening the script for writing would have truncated it, so its unchanged text shows that the
    // refusal came first.
    EXPECT_EQ(slurp(script), "end 1\n");
}

// Some rows fix which reason wins or what is compared. The content folder itself is reported as a
// directory, not as a place inside the content; links are judged by where they lead; and a regular
// file used as a parent counts as no folder.
INSTANTIATE_TEST_SUITE_P(
    Paths, TraceTargetRefuses,
    ::testing::Values(
        RefusedTrace{"TheScript", "s.session", "", "found the script itself"},
        RefusedTrace{"TheScriptThroughDotDot", "./content/../s.session", "",
                     "found the script itself"},
        RefusedTrace{"ALinkToTheScript", "alias", "link-to-script", "found the script itself"},
        RefusedTrace{"BuildFile", "content/build.json", "", "outside the content folder"},
        RefusedTrace{"NewFileInContent", "content/new.jsonl", "", "outside the content folder"},
        RefusedTrace{"NewFileInContentSubfolder", "content/scenes/new.jsonl", "",
                     "outside the content folder"},
        RefusedTrace{"ContentFolder", "content", "", "found a directory"},
        RefusedTrace{"ALinkToContent", "to-content", "link-to-content",
                     "outside the content folder"},
        RefusedTrace{"AFolder", "folder", "dir", "found a directory"},
        RefusedTrace{"AFifo", "pipe", "fifo", "found a FIFO"},
        RefusedTrace{"ADanglingLink", "dangling", "dangling", "a symbolic link that leads nowhere"},
        RefusedTrace{"MissingFolder", "missing/t.jsonl", "", "found no folder"},
        RefusedTrace{"ScriptAsFolder", "s.session/t.jsonl", "", "found no folder"}),
    testing_support::CaseName{});

TEST_F(TraceTargetTest, RefusesDevices) {
    EXPECT_NE(resolve("/dev/null").problem.find("found a character device"), std::string::npos);
}

TEST_F(TraceTargetTest, RefusesReadOnlyFolders) {
    if (::geteuid() == 0) GTEST_SKIP() << "root may write to any folder";
    const fs::path locked = t.outside() / "locked";
    fs::create_directory(locked);
    // Replaces the mode with read and search only, so the folder can be entered but no file can be
    // created in it.
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    // EXPECT rather than ASSERT, so a failure still reaches the line that gives the permissions
    // back.
    EXPECT_NE(resolve(locked / "t.jsonl").problem.find("expected a writable folder"),
              std::string::npos);
    fs::permissions(locked, fs::perms::owner_all);
}

TEST_F(TraceTargetTest, AcceptsNewAndRegularFilesAndFollowsLinks) {
    std::ofstream(t.outside() / "old.jsonl") << "x";
    fs::create_symlink(t.outside() / "old.jsonl", t.outside() / "link.jsonl");
    // The scratch folder may itself be reached through a link, and resolved paths have none left,
    // so the expected paths start from the canonical folder.
    const fs::path base = fs::canonical(t.outside());
    EXPECT_EQ(resolve(t.outside() / "new.jsonl").path, base / "new.jsonl");
    EXPECT_EQ(resolve(t.outside() / "old.jsonl").path, base / "old.jsonl");
    EXPECT_EQ(resolve(t.outside() / "link.jsonl").path, base / "old.jsonl");
    EXPECT_EQ(resolve(t.outside() / "link.jsonl").problem, "");
}

TEST_F(TraceTargetTest, NeverTouchesAUsersPartialFile) {
    const fs::path trace = t.outside() / "t.jsonl";
    // Suffix and process id make a name that a writer might well pick for itself, so it must step
    // around a file already there.
    const fs::path own = trace.string() + ".partial-" + std::to_string(::getpid());
    std::ofstream(trace.string() + ".partial") << "mine";
    std::ofstream(own) << "also mine";
    {
        // Two writers on one target in one process need different temporary names. Only the first
        // is finished; the second is dropped at the end of the block and must leave nothing
        // behind.
        app::TraceWriter first(trace), second(trace);
        EXPECT_NE(first.temporary(), second.temporary());
        first.end_frame(0, 0.0, 0);
        std::string problem;
        EXPECT_TRUE(first.finish(problem)) << problem;
    }
    EXPECT_EQ(slurp(trace.string() + ".partial"), "mine");
    EXPECT_EQ(slurp(own), "also mine");
    // The ten characters compared are exactly the opening of the first frame's line.
    EXPECT_EQ(slurp(trace).substr(0, 10), R"({"frame":0)");
    EXPECT_EQ(names_in(t.outside()),
              (std::vector<std::string>{"content", "s.session", "t.jsonl", "t.jsonl.partial",
                                        own.filename().string()}));
}

TEST_F(TraceTargetTest, CreatingTheTemporaryFileFailsNamingIt) {
    try {
        app::TraceWriter writer(t.outside() / "missing" / "t.jsonl");
        FAIL() << "expected a refusal";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("missing/t.jsonl.partial-"), std::string::npos)
            << e.what();
        EXPECT_NE(std::string(e.what()).find("No such file or directory"), std::string::npos)
            << e.what();
    }
}

TEST_F(TraceTargetTest, StopsAtItsCapAndKeepsNothing) {
    const fs::path target = t.outside() / "t.jsonl";
    {
        app::TraceWriter writer(target, 300);
        // The loop does not look at failed(), so ending further frames after the cap is hit must
        // be harmless.
        for (std::uint64_t frame = 0; frame < 10; ++frame)
            writer.end_frame(frame, 0.0, 0);
        EXPECT_TRUE(writer.failed());
        // Measured before finish and inside the block, while the temporary file still exists;
        // file_size throws for a missing one.
        EXPECT_LE(fs::file_size(writer.temporary()), 300u);
        std::string problem;
        EXPECT_FALSE(writer.finish(problem));
        EXPECT_NE(problem.find("would pass its cap of 300 bytes"), std::string::npos) << problem;
    }
    EXPECT_EQ(names_in(t.outside()), (std::vector<std::string>{"content", "s.session"}));
}

TEST_F(TraceTargetTest, NoticesItsCapWhileAFrameIsCollected) {
    // A hundred paths under a 16 KiB name pass a 64 KiB cap while the scene's
    // activations are collected, before any line is built or written.
    host::Runtime runtime(host::RuntimeOptions{1.0 / 60.0, 1, false, nullptr});
    // Each child's path repeats the root's 16,384-byte name, so four of them already hold 65,536
    // bytes of it, the whole cap.
    app::TraceWriter writer(t.outside() / "t.jsonl", 64u << 10);
    // Set before begin, so that the writer hears the first scene's activations.
    runtime.set_listener(&writer);
    runtime.scenes().set_build({{"s", [](host::Scene& s) {
                                     auto& root = s.create_root(std::string(16u << 10, 'N'));
                                     for (int i = 0; i < 100; ++i)
                                         root.create_child("c" + std::to_string(i));
                                 }}});
    runtime.begin(0);
    EXPECT_TRUE(writer.failed());
    // Nothing has reached the file, so the failure came from counting what was collected, not from
    // a write.
    EXPECT_EQ(fs::file_size(writer.temporary()), 0u);
    // The writer is declared after the runtime and so destroyed first; without this the runtime
    // would be left holding a pointer to a dead listener.
    runtime.set_listener(nullptr);
}

}  // namespace
