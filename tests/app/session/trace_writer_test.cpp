/*
 * Checks where a session trace may be written and what bytes end up there. The first group
 * resolves a requested path against the script and the content folder, and expects either a
 * canonical path or a refusal that leaves the script as it was. The later group drives a writer,
 * which collects what happens in a frame, closes the line with end_frame() and delivers the file
 * with finish(); a trace that passes a cap ends in a note instead. The last test feeds the same
 * events to the writer and to a JSON model of the line, and compares the two byte for byte.
 */
#include "app/session/trace_writer.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <vector>

#include "host/component.hpp"
#include "host/object.hpp"
#include "host/routine.hpp"
#include "host/runtime.hpp"
#include "host/scene.hpp"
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
    // Directory iteration has no defined order, so the names are sorted to compare equal with a
    // fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

// Gives each test a scratch folder, t.outside(), that holds the script and, inside it, the content
// folder t.dir().
class TraceTargetTest : public ::testing::Test {
protected:
    void SetUp() override {
        t.write("build.json", "{}");
        // The unnamed stream closes at the end of the statement, so the script is complete on disk
        // before a test reads it.
        std::ofstream(script) << "end 1\n";
    }
    // Puts what a case names at `at`.
    void make(std::string_view what, const fs::path& at) const {
        // An empty `what` matches none of these cases and makes nothing; the table uses that for
        // paths that already exist or should stay missing.
        if (what == "dir") fs::create_directory(at);
        if (what == "fifo") {
            // A failed ASSERT returns from make() only; the calling test goes on, with the failure
            // recorded.
            ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0);
        }
        if (what == "link-to-script") fs::create_symlink(script, at);
        if (what == "link-to-content") fs::create_symlink(t.dir() / "build.json", at);
        // The link itself exists but its target is never created, so a check that follows links
        // sees nothing there.
        if (what == "dangling") fs::create_symlink(t.outside() / "nowhere", at);
    }
    app::TraceTarget resolve(const fs::path& trace) const {
        return app::resolve_trace_target(trace, script, t.dir());
    }
    probe::TempContent t;
    // Must stay declared after `t`: members are initialised in declaration order, and this one
    // calls t.outside().
    fs::path script = t.outside() / "s.session";
};

struct RefusedTrace {
    const char* name;
    const char* path;     // relative to the scratch folder
    const char* setup;    // what is made there first
    const char* problem;  // text the refusal contains
};

// Adds the parameter through WithParamInterface because the fixture already derives from
// ::testing::Test; TestWithParam would bring in a second Test base.
class TraceTargetRefuses : public TraceTargetTest,
                           public ::testing::WithParamInterface<RefusedTrace> {};

TEST_P(TraceTargetRefuses, BeforeAnythingIsWritten) {
    const RefusedTrace& c = GetParam();
    const fs::path trace = t.outside() / c.path;
    // The setup goes exactly where the trace is asked for, so the path under test is itself the
    // folder, pipe or link.
    make(c.setup, trace);
    const app::TraceTarget r = resolve(trace);
    // A refusal is an empty path together with a problem text; the caller gets no path it could
    // open by mistake.
    EXPECT_TRUE(r.path.empty()) << r.path;
    EXPECT_NE(r.problem.find(c.problem), std::string::npos) << r.problem;
    // Opening the script for writing would have emptied it, so its unchanged text shows the
    // refusal came first.
    EXPECT_EQ(slurp(script), "end 1\n");
}

// The expected text tells which rule answers. The content folder itself is refused as a directory,
// a link to a file inside it as content, and "./content/../s.session" as the script, so paths are
// compared by what they lead to and not by their spelling.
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
    // Permission bits do not stop root, so the folder would count as writable and the expectation
    // could not hold.
    if (::geteuid() == 0) GTEST_SKIP() << "root may write to any folder";
    const fs::path locked = t.outside() / "locked";
    fs::create_directory(locked);
    // Read and execute let the path be looked up, while the missing write bit forbids new entries,
    // which is the one thing this case needs.
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_NE(resolve(locked / "t.jsonl").problem.find("expected a writable folder"),
              std::string::npos);
    fs::permissions(locked, fs::perms::owner_all);
}

TEST_F(TraceTargetTest, AcceptsNewAndRegularFilesAndFollowsLinks) {
    std::ofstream(t.outside() / "old.jsonl") << "x";
    fs::create_symlink(t.outside() / "old.jsonl", t.outside() / "link.jsonl");
    // The scratch folder may itself be reached through a link, so the expected paths start from
    // its canonical form, as the resolved ones do.
    const fs::path base = fs::canonical(t.outside());
    EXPECT_EQ(resolve(t.outside() / "new.jsonl").path, base / "new.jsonl");
    EXPECT_EQ(resolve(t.outside() / "old.jsonl").path, base / "old.jsonl");
    // The result names the file behind the link, so the trace goes to old.jsonl and the link stays
    // a link.
    EXPECT_EQ(resolve(t.outside() / "link.jsonl").path, base / "old.jsonl");
    EXPECT_EQ(resolve(t.outside() / "link.jsonl").problem, "");
}

TEST_F(TraceTargetTest, NeverTouchesAUsersPartialFile) {
    const fs::path trace = t.outside() / "t.jsonl";
    // Looks like a name the writer might choose for its own temporary file, with this process's id
    // in it, so the writer has to notice that it is taken.
    const fs::path own = trace.string() + ".partial-" + std::to_string(::getpid());
    std::ofstream(trace.string() + ".partial") << "mine";
    std::ofstream(own) << "also mine";
    {
        // Two writers for one target are alive at once and must not share a temporary file. Only
        // the first is finished; the second is destroyed at the end of the block, and the folder
        // listing below shows that it leaves nothing behind.
        app::TraceWriter first(trace), second(trace);
        EXPECT_NE(first.temporary(), second.temporary());
        first.end_frame(0, 0.0, 0);
        std::string problem;
        EXPECT_TRUE(first.finish(problem)) << problem;
    }
    EXPECT_EQ(slurp(trace.string() + ".partial"), "mine");
    EXPECT_EQ(slurp(own), "also mine");
    // Ten characters are exactly `{"frame":0`, enough to show that the first writer's line
    // arrived.
    EXPECT_EQ(slurp(trace).substr(0, 10), R"({"frame":0)");
    // The name with the process id comes last because it extends "t.jsonl.partial", and a string
    // sorts after its own prefix.
    EXPECT_EQ(names_in(t.outside()),
              (std::vector<std::string>{"content", "s.session", "t.jsonl", "t.jsonl.partial",
                                        own.filename().string()}));
}

TEST_F(TraceTargetTest, CreatingTheTemporaryFileFailsNamingIt) {
    try {
        // The constructor creates the temporary file at once, so a missing folder shows up here as
        // an exception and not later at finish().
        app::TraceWriter writer(t.outside() / "missing" / "t.jsonl");
        FAIL() << "expected a refusal";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("missing/t.jsonl.partial-"), std::string::npos)
            << e.what();
        EXPECT_NE(std::string(e.what()).find("No such file or directory"), std::string::npos)
            << e.what();
    }
}

// Every line the trace file holds.
std::vector<std::string> lines_of(const fs::path& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    // A file that cannot be opened gives an empty list, so a missing trace fails on its line count
    // and not here.
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST_F(TraceTargetTest, StopsAtItsCapAndKeepsTheTraceUpToThere) {
    // A quiet line is 138 bytes: two fit under 300, the third is cut.
    const fs::path target = t.outside() / "t.jsonl";
    app::TraceWriter writer(target, 300);
    for (std::uint64_t frame = 0; frame < 10; ++frame)
        writer.end_frame(frame, 0.0, 0);
    // Reaching the cap is not a failure: finish() still succeeds and delivers the shortened trace.
    EXPECT_FALSE(writer.failed());
    std::string problem;
    ASSERT_TRUE(writer.finish(problem)) << problem;
    const std::vector<std::string> lines = lines_of(target);
    // Two frames and the closing note. Two lines take 276 bytes and a third would make 414; the
    // note goes past 300 itself, so it is not held to the cap. Frames 3 to 9 add nothing.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1].substr(0, 10), R"({"frame":1)");
    EXPECT_EQ(lines[2], R"({"truncated":"the trace passed its cap of 300 bytes in frame 2; )"
                        R"(the trace ends before it"})");
    EXPECT_EQ(writer.truncation(),
              "the trace passed its cap of 300 bytes in frame 2; the trace ends before it");
}

TEST_F(TraceTargetTest, CutsAFrameWhoseLinePassesItsCapAndCollectsNoMore) {
    const fs::path target = t.outside() / "t.jsonl";
    // The third argument caps a single line, apart from the cap on the whole trace in the second.
    app::TraceWriter writer(target, app::kMaxTraceBytes, 4096);
    writer.frame_event("before");
    writer.end_frame(0, 0.0, 0);
    // About 100,000 bytes for one frame, far past the 4096 allowed, so the cut falls while events
    // are still being added.
    for (int i = 0; i < 100; ++i)
        writer.frame_event(std::string(1000, 'e'));
    writer.end_frame(1, 0.1, 0);
    writer.frame_event("after");
    writer.end_frame(2, 0.2, 0);
    // Frame 2 had an event, yet no marks are reported, because nothing is collected after the cut.
    EXPECT_FALSE(writer.last_marks().any());
    std::string problem;
    ASSERT_TRUE(writer.finish(problem)) << problem;
    const std::vector<std::string> lines = lines_of(target);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find(R"("events":["before"])"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[1], R"({"truncated":"a frame's line passed its cap of 4096 bytes in frame 1; )"
                        R"(the trace ends before it"})");
}

TEST_F(TraceTargetTest, ACutInAFrameThatIsNeverEndedStillEndsTheTrace) {
    const fs::path target = t.outside() / "t.jsonl";
    app::TraceWriter writer(target, app::kMaxTraceBytes, 100);
    writer.frame_event(std::string(200, 'e'));
    std::string problem;
    // No end_frame() was called, so the writer has no frame number to give, and the note says "in
    // the last frame" instead.
    ASSERT_TRUE(writer.finish(problem)) << problem;
    EXPECT_EQ(lines_of(target),
              (std::vector<std::string>{R"({"truncated":"a frame's line passed its cap of 100 )"
                                        R"(bytes in the last frame; the trace ends before it"})"}));
}

TEST_F(TraceTargetTest, NoticesItsCapWhileAFrameIsCollected) {
    // A hundred paths under a 16 KiB name pass a 64 KiB cap while the scene's
    // activations are collected, before any line is built or written.
    host::Runtime runtime(host::RuntimeOptions{1.0 / 60.0, 1, false, nullptr});
    app::TraceWriter writer(t.outside() / "t.jsonl", 64u << 10);
    runtime.set_listener(&writer);
    runtime.scenes().set_build({{"s", [](host::Scene& s) {
                                     // Every child's path repeats this name of 16384 bytes, and
                                     // four of them already make 65536, so the cap is passed long
                                     // before the hundredth child.
                                     auto& root = s.create_root(std::string(16u << 10, 'N'));
                                     for (int i = 0; i < 100; ++i)
                                         root.create_child("c" + std::to_string(i));
                                 }}});
    runtime.begin(0);
    EXPECT_FALSE(writer.failed());
    // Checked before end_frame(), which proves that the cap is noticed during collection and not
    // when the line is put together.
    EXPECT_NE(writer.truncation(), "");
    writer.end_frame(0, 0.0, 0);
    // The writer is declared after the runtime and so is destroyed first; detaching it keeps the
    // runtime from holding a pointer to a dead listener.
    runtime.set_listener(nullptr);
    std::string problem;
    ASSERT_TRUE(writer.finish(problem)) << problem;
    EXPECT_EQ(lines_of(t.outside() / "t.jsonl"),
              (std::vector<std::string>{R"({"truncated":"the trace passed its cap of 65536 bytes )"
                                        R"(in frame 0; the trace ends before it"})"}));
}

// Texts that need every escaping rule: quotes, control characters, broken
// and valid UTF-8, the empty text.
// clang-format off
const std::vector<std::string> kHardTexts = {
    "plain", "", "quote \" back \\ slash /", "ctl \x01\x1f\x7f \b\t\n\f\r end",
    "utf8 \xe2\x9c\x93 \xd0\x9f\xd1\x80\xd0\xb8 \xf0\x9f\x98\x80", "broken \xff\xfe end",
    "cut short \xe2\x82", "overlong \xc0\xaf", "surrogate \xed\xa0\x80 x", "\xc3",
};
// Covers the forms a number can take in text: whole values, long fractions such as 0.1 + 0.2,
// exponents, negative zero and the smallest positive double. Its 11 entries also set the number of
// frames in the byte test.
const std::vector<double> kHardTimes = {
    0.0, 1.0, 1.0 / 60.0, 1666.65, 0.1 + 0.2, 1e20, 1e-7, 123456.789e10, -0.0, 1e300, 5e-324,
};
// clang-format on

// Starts a routine whose name needs escaping, and ends it a frame later.
class Ticker final : public host::Component {
    void on_enable() override { start_routine(tick(), kHardTexts[2]); }
    host::Routine tick() { co_await host::next_frame(); }
};

// What the trace writer saw, as the JSON values it once built per frame, to
// compare its bytes with nlohmann's dump of them.
class ReferenceLine final : public host::RuntimeListener {
public:
    explicit ReferenceLine(app::TraceWriter& writer) : writer_(writer) {}
    using Line = nlohmann::ordered_json;
    Line line = Line::object();

    void object_activated(const host::Object& o) override {
        // Passes the event on before recording it, so the writer and the model see the same events
        // in the same order.
        forward().object_activated(o);
        list("activated").push_back(o.path());
    }
    void object_deactivated(const host::Object& o) override {
        forward().object_deactivated(o);
        list("deactivated").push_back(o.path());
        // A destroyed object appears in both lists, but only while its scene is live; objects that
        // go down with their scene count as deactivated alone.
        if (o.destroyed() && o.scene().live()) list("destroyed").push_back(o.path());
    }
    void routine_started(const host::Component& c, std::string_view n,
                         host::RoutineId id) override {
        forward().routine_started(c, n, id);
        list("routines_started").push_back(routine(c, n));
    }
    void routine_ended(const host::Component& c, std::string_view n, host::RoutineId id) override {
        forward().routine_ended(c, n, id);
        list("routines_ended").push_back(routine(c, n));
    }
    // Creates the array on first use. Use the returned reference at once, since adding another key
    // can move the stored values.
    Line& list(const char* key) {
        if (!line.contains(key)) line[key] = Line::array();
        return line[key];
    }
    // The line in the writer's key order, with its always-present lists.
    std::string dump(std::uint64_t frame, double time, int scene) {
        Line out = {{"frame", frame}, {"time", time}};
        for (const char* key : {"events", "activated", "deactivated", "log", "routines_started",
                                "routines_ended", "urls"})
            out[key] = list(key);
        out["scene"] = scene;
        // These keys appear only in frames that had such an entry, unlike the lists above, which
        // are written even when empty.
        for (const char* key : {"destroyed", "errors", "expectations", "refused", "values"})
            if (line.contains(key)) out[key] = line[key];
        // Starts the next frame empty; otherwise its line would repeat everything from this one.
        line = Line::object();
        // Compact output with UTF-8 left unescaped. Replacing broken bytes is needed because the
        // default handler throws on texts such as "broken \xff\xfe end".
        return out.dump(-1, ' ', false, Line::error_handler_t::replace) + '\n';
    }

private:
    host::RuntimeListener& forward() { return writer_; }
    static Line routine(const host::Component& c, std::string_view name) {
        // A component that is no longer attached has no object to ask, so its path is written as
        // an empty string.
        return {{"object", c.attached() ? c.object().path() : std::string()},
                {"component", std::string(c.type_name())},
                {"name", std::string(name)}};
    }
    app::TraceWriter& writer_;
};

TEST_F(TraceTargetTest, WritesTheBytesOfAJsonDumpOfEachLine) {
    const fs::path target = t.outside() / "t.jsonl";
    app::TraceWriter writer(target);
    ReferenceLine reference(writer);
    host::Runtime runtime(host::RuntimeOptions{1.0 / 60.0, 1, false, nullptr});
    // The runtime talks only to the model, which forwards to the writer; attaching the writer as
    // well would bypass the comparison.
    runtime.set_listener(&reference);
    runtime.scenes().set_build({{"s", [](host::Scene& s) {
                                     for (const std::string& name : kHardTexts) {
                                         // The prefix gives every root a nonempty name, while its
                                         // child carries the bare text, including the empty one.
                                         auto& root = s.create_root("root " + name);
                                         root.create_child(name).add_component<Ticker>();
                                     }
                                 }}});
    std::string expected;
    ASSERT_TRUE(runtime.begin(0));
    for (std::size_t frame = 0; frame < kHardTimes.size(); ++frame) {
        // begin() has already played frame 0, so stepping starts with frame 1.
        if (frame > 0) runtime.step();
        const std::string& text = kHardTexts[frame % kHardTexts.size()];
        writer.frame_event(text);
        reference.list("events").push_back(text);
        writer.log_line(text, frame % 2 == 1);
        writer.log_line("second " + text, frame % 3 == 1);
        reference.list("log").push_back(text);
        reference.list("log").push_back("second " + text);
        // "errors" holds positions in this frame's log list. Frame 1 marks both lines and gives
        // [0,1], frame 3 gives [0] and frame 4 gives [1].
        if (frame % 2 == 1) reference.list("errors").push_back(0);
        if (frame % 3 == 1) reference.list("errors").push_back(1);
        writer.url(text);
        reference.list("urls").push_back(text);
        // An empty text means that the expectation passed. Even frames pass and have no "saw" key;
        // odd frames fail and carry one.
        const std::string seen = frame % 2 == 0 ? std::string() : "saw " + text;
        writer.expectation(static_cast<int>(frame) + 3, text, seen);
        ReferenceLine::Line check = {
            {"line", frame + 3}, {"expect", text}, {"passed", seen.empty()}};
        if (!seen.empty()) check["saw"] = seen;
        reference.list("expectations").push_back(check);
        // True in frames 3 and 7. The negative line number shows that it is written as given, and
        // find() may return null for these names, hence the test before destroy().
        if (frame % 4 == 3) {
            writer.refused_input(-2, text);
            reference.list("refused").push_back({{"line", -2}, {"text", text}});
            // A destroyed object ends in its frame's destroy phase.
            if (host::Object* o = runtime.scenes().active()->find("root " + text)) o->destroy();
        }
        if (frame % 5 == 2) {
            const scenefile::Json value = {{"x", kHardTimes[frame]}, {"s", text}};
            // The text is part of the key here, so keys go through the same escaping as values.
            writer.value("field " + text, value);
            reference.line["values"]["field " + text] = value;
        }
        // Runs through -1, 0 and 1, so a negative scene number is covered too.
        const int scene = static_cast<int>(frame % 3) - 1;
        writer.end_frame(frame, kHardTimes[frame], scene);
        expected += reference.dump(frame, kHardTimes[frame], scene);
    }
    runtime.set_listener(nullptr);
    std::string problem;
    ASSERT_TRUE(writer.finish(problem)) << problem;
    // Compares the whole file, so a difference in spacing, key order, number format or escaping in
    // any of the frames fails the test.
    EXPECT_EQ(slurp(target), expected);
}

}  // namespace
