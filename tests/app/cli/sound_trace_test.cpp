// Sound is not in the trace: the demo walk's trace is the same byte for
// byte whether the content has its found chime or not.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/output/read_back.hpp"
#include "tests/scenefile/temp_content.hpp"
#include "tests/support/shell_command.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::quote;

// Both runs write the same trace file in `scratch`, so the bytes are read and returned before the
// next run can replace them.
std::string demo_trace(const fs::path& content, const fs::path& scratch) {
    const fs::path trace = scratch / "trace.jsonl";
    const auto r = testing_support::run_captured(
        quote(ARPRINT_BINARY) + " play " + quote(content) + " --script " +
            quote(fs::path(ARPRINT_SOURCE_DIR) / "content/demo/demo.session") + " --trace " +
            quote(trace),
        scratch);
    EXPECT_EQ(r.code, 0) << r.err;
    return output_testing::slurp(trace);
}

TEST(SoundTrace, TheDemoWalksTraceIsTheSameWithoutItsSound) {
    probe::TempContent silent;
    const fs::path demo = fs::path(ARPRINT_SOURCE_DIR) / "content/demo";
    fs::copy(demo, silent.dir(),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fs::remove_all(silent.dir() / "sounds");
    const fs::path prefab = silent.dir() / "prefabs/target_a.json";
    std::string text = output_testing::slurp(prefab);
    // Matched character for character, so reformatting the prefab makes the search fail.
    const std::string source =
        R"({"type": "SoundSource", "fields": {"clip": {"sound": "found_chime"}, "volume": 0.8}})";
    const auto at = text.find(source);
    // Must stop the test here, because erasing at npos would throw.
    ASSERT_NE(at, std::string::npos) << text;
    text.erase(at, source.size());
    silent.write("prefabs/target_a.json", text);

    const std::string with_sound = demo_trace(demo, silent.outside());
    // Two empty traces would also be equal, so the first must have some length before the
    // comparison means anything.
    EXPECT_GT(with_sound.size(), 1000u);
    EXPECT_EQ(with_sound, demo_trace(silent.dir(), silent.outside()));
}

}  // namespace
