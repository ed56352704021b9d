// The output rule: an output that is an input of the run, lies in an input
// folder, is another output, or is no file at all is refused before any
// work starts, through symlinks and `..` alike.

#include "output/output_rule.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <filesystem>
#include <fstream>

#include "tests/scenefile/temp_content.hpp"
#include "tests/support/case_name.hpp"

namespace {

namespace fs = std::filesystem;

// A run with a script and a content folder, and things beside them.
class OutputRuleTest : public ::testing::Test {
protected:
    // Builds one of each kind of thing an output path may meet: files, folders, a FIFO, a device
    // and links. The two links lead to the script and to the content folder, so comparing path
    // text alone would miss them.
    void SetUp() override {
        t.write("build.json", "{}");
        std::ofstream(base() / "s.session") << "end 1\n";
        std::ofstream(base() / "old.png") << "old";
        fs::create_directories(base() / "sub");
        fs::create_directories(base() / "frames");
        fs::create_symlink(base() / "s.session", base() / "alias.session");
        fs::create_symlink(t.dir(), base() / "content-link");
        ::mkfifo((base() / "pipe").c_str(), 0600);
        // A device node of its own (the same as /dev/null), so nothing real is at stake.
        has_device = ::mknod((base() / "null").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
        // The second argument is the wording a refusal uses for this input, and the cases look for
        // it in the message.
        rule.add_input(base() / "s.session", "the session script");
        rule.add_input_folder(t.dir(), "the content folder");
    }
    // The folder that holds "content", so outputs named directly below it lie outside the input
    // folder.
    fs::path base() const { return t.outside(); }

    probe::TempContent t;
    output::OutputRule rule;
    // Making a device node usually needs root. Where it fails this stays false and the device case
    // is skipped.
    bool has_device = false;
};

// One claim and its expected answer. problem needs to be only a part of the message, so a case can
// check just the words that matter to it.
struct RefusedOutput {
    const char* name;
    const char* path;  // below the test's folder
    // Chooses claim_folder over claim_file. The same path can get different answers: "frames" is
    // refused as a file and accepted as a folder.
    bool folder;
    const char* problem;  // "" when the output is fine
};

class OutputRuleCases : public OutputRuleTest,
                        public ::testing::WithParamInterface<RefusedOutput> {};

TEST_P(OutputRuleCases, ClaimsOrRefuses) {
    const RefusedOutput& c = GetParam();
    if (std::string(c.path) == "null" && !has_device) GTEST_SKIP() << "cannot make a device node";
    // Joining keeps ".." and a trailing slash as written, so it is the rule that has to resolve
    // them.
    const fs::path path = base() / c.path;
    const std::string problem =
        c.folder ? rule.claim_folder(path, "--out") : rule.claim_file(path, "--video");
    // An accepted output needs its own exact comparison, because find("") succeeds in every string
    // and would let a refusal pass.
    if (*c.problem == '\0')
        EXPECT_EQ(problem, "");
    else
        EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, OutputRuleCases, ::testing::Values(
    RefusedOutput{.name = "the_script",           .path = "s.session",              .folder = false, .problem = "expected a path that is not an input of the run, found the session script"},
    RefusedOutput{.name = "the_script_by_dotdot", .path = "sub/../s.session",       .folder = false, .problem = "found the session script"},
    RefusedOutput{.name = "the_script_by_link",   .path = "alias.session",          .folder = false, .problem = "found the session script"},
    RefusedOutput{.name = "a_file_in_content",    .path = "content/build.json",     .folder = false, .problem = "expected a path outside the content folder"},
    RefusedOutput{.name = "new_file_in_content",  .path = "content/new.mp4",        .folder = false, .problem = "outside the content folder"},
    RefusedOutput{.name = "content_by_link",      .path = "content-link/build.json", .folder = false, .problem = "outside the content folder"},
    RefusedOutput{.name = "content_as_folder",    .path = "content-link/",          .folder = true,  .problem = "the content folder"},
    RefusedOutput{.name = "a_fifo",               .path = "pipe",                   .folder = false, .problem = "expected a regular file or a new name, found a FIFO"},
    RefusedOutput{.name = "a_fifo_as_folder",     .path = "pipe",                   .folder = true,  .problem = "found a FIFO"},
    RefusedOutput{.name = "a_device",             .path = "null",                   .folder = false, .problem = "found a character device"},
    RefusedOutput{.name = "a_folder_as_file",     .path = "frames",                 .folder = false, .problem = "found a folder"},
    RefusedOutput{.name = "a_missing_folder",     .path = "missing/v.mp4",          .folder = false, .problem = "expected an existing folder, found none at"},
    RefusedOutput{.name = "a_file_as_folder",     .path = "old.png",                .folder = true,  .problem = "expected a folder or a new name, found a regular file"},
    RefusedOutput{.name = "a_new_file",           .path = "v.mp4",                  .folder = false, .problem = ""},
    RefusedOutput{.name = "an_earlier_output",    .path = "old.png",                .folder = false, .problem = ""},
    RefusedOutput{.name = "an_existing_folder",   .path = "frames/",                .folder = true,  .problem = ""},
    RefusedOutput{.name = "folders_to_be_made",   .path = "new/deeper",             .folder = true,  .problem = ""}),
    testing_support::CaseName{});
// clang-format on

TEST_F(OutputRuleTest, RefusesAnOutputThatAnotherOutputWrites) {
    // An accepted claim is remembered with its option name, which the refusal of the next one
    // quotes.
    EXPECT_EQ(rule.claim_file(base() / "t.jsonl", "--trace"), "");
    // t.jsonl does not exist yet, so the two spellings must be matched by resolving the folder
    // part and not by comparing existing files.
    EXPECT_EQ(rule.claim_file(base() / "sub/../t.jsonl", "--trace-values"),
              "expected a path no other output of the run writes, found the one of --trace");
    EXPECT_EQ(rule.claim_folder(base() / "frames", "--out"), "");
    // frames is also an existing folder, which alone would give "found a folder". The clash with
    // the other output is what gets reported.
    EXPECT_NE(rule.claim_file(base() / "frames", "--video").find("the one of --out"),
              std::string::npos);
}

TEST_F(OutputRuleTest, AFileMayGoInAnOutputFolderStillToBeMade) {
    // Refused while nothing has announced new/out, as the folder does not exist.
    EXPECT_NE(rule.claim_file(base() / "new/out/trace.jsonl", "--trace"), "");
    // Once the folder is claimed as an output, the same file is accepted. So the folder must be
    // claimed before the files that go into it, and the refused attempt above does not stand in
    // the way of the second.
    EXPECT_EQ(rule.claim_folder(base() / "new/out", "--out"), "");
    EXPECT_EQ(rule.claim_file(base() / "new/out/trace.jsonl", "--trace"), "");
}

TEST_F(OutputRuleTest, ChecksTheFilesMadeInAnOutputFolder) {
    // An input that lies inside the coming output folder. It does not stop the folder from being
    // claimed; the clash shows only when the single file is checked.
    rule.add_input(base() / "frames/frame_000002.png", "the camera clip");
    ASSERT_EQ(rule.claim_folder(base() / "frames", "--out"), "");
    // A claimed file may lie in a claimed folder, so the two claims do not exclude each other by
    // themselves.
    ASSERT_EQ(rule.claim_file(base() / "frames/frame_000001.png", "--report"), "");
    // Being inside the claimed folder is no reason for refusal. Of the three names tried, frame 0
    // is free, frame 1 belongs to the report and frame 2 is an input.
    EXPECT_EQ(rule.check_file(base() / "frames/frame_000000.png"), "");
    EXPECT_NE(rule.check_file(base() / "frames/frame_000001.png").find("the one of --report"),
              std::string::npos);
    EXPECT_NE(rule.check_file(base() / "frames/frame_000002.png").find("found the camera clip"),
              std::string::npos);
}

}  // namespace
