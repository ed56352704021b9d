/*
 * Runs the built arprint program and compares its exit code, stdout and stderr with what a user
 * should see. Tests write content, scripts and value lists into temporary folders, pass their
 * quoted paths through arprint(), and inspect the returned Outcome, plus the trace file where one
 * is asked for. In these cases 0 means success, 1 means that content, a script, an output path or
 * an expectation was refused or failed, and 2 means wrong usage. Many expected messages carry
 * exact line and column numbers, so the layout of the embedded JSON is part of the tests.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "scenefile/json_text.hpp"
#include "scenefile/temp_content.hpp"
#include "support/case_name.hpp"
#include "support/shell_command.hpp"

namespace {

namespace fs = std::filesystem;
using scenefile::Json;

// Shared sample content that the tests only read. Its object counts, the click on Canvas/Open and
// the initial field values are written into expectations below, so a change to the sample has to
// be matched here.
const fs::path kFormatContent = fs::path(ARPRINT_SOURCE_DIR) / "tests/sessions/format/content";

using Outcome = testing_support::CommandOutcome;
using testing_support::quote;
using testing_support::slurp;

// Runs the built arprint with `args` (already quoted where needed).
Outcome arprint(const std::string& args) {
    // Each run gets a scratch folder of its own, so whatever run_captured puts there never appears
    // among the test's files. RefusesATraceOverTheScriptOrADeviceBeforeRunning counts the entries
    // of its folder and relies on this. The folder has to live until the captured run has
    // returned.
    probe::TempContent scratch;
    return testing_support::run_captured(quote(ARPRINT_BINARY) + " " + args, scratch.outside());
}

// One command line and what it must produce. The args string goes into the command unquoted, so a
// case can write '' to pass an empty argument.
struct UsageCase {
    const char* name;
    const char* args;
    int code;
    const char* output;  // a part of stdout or stderr
};

class CommandLine : public ::testing::TestWithParam<UsageCase> {};

TEST_P(CommandLine, ExitsWithTheDocumentedCode) {
    const UsageCase& c = GetParam();
    const Outcome r = arprint(c.args);
    EXPECT_EQ(r.code, c.code) << r.out << r.err;
    // The two streams are joined because help and errors need not use the same one. A case
    // therefore proves that the text was printed, not on which stream.
    EXPECT_NE((r.out + r.err).find(c.output), std::string::npos) << r.out << r.err;
}

// The numeric cases sit just outside the accepted ranges: 18446744073709551616 is 2^64, one more
// than the largest seed, and --fps gets 0 and 1001 around its range of 1 to 1000. "fly" is two
// edits away from "play" and gets a suggestion, while "bogus" gets none; the newline right after
// its closing quote is what proves that nothing follows. Most cases end with code 2 because the
// command line itself is wrong, while a missing folder is only noticed on use and gives 1.
INSTANTIATE_TEST_SUITE_P(
    Usage, CommandLine,
    ::testing::Values(
        UsageCase{"NoSubcommand", "", 2, "A subcommand is required"},
        UsageCase{"Help", "--help", 0, "play"}, UsageCase{"PlayHelp", "play --help", 0, "--script"},
        UsageCase{"CheckHelp", "check --help", 0, "content"},
        UsageCase{"ComponentsHelp", "components --help", 0, "--json"},
        UsageCase{"ComponentsJsonAndMarkdown", "components --json --markdown", 2, "excludes"},
        UsageCase{"UnknownSubcommand", "fly", 2,
                  "error: unknown subcommand \"fly\", did you mean \"play\"?\n"},
        UsageCase{"FarFromAnySubcommand", "bogus", 2, "error: unknown subcommand \"bogus\"\n"},
        UsageCase{"SubcommandTypo", "rendr", 2,
                  "error: unknown subcommand \"rendr\", did you mean \"render\"?\n"},
        UsageCase{"CheckWithoutContent", "check", 2, "content is required"},
        UsageCase{"PlayWithoutScript", "play content/demo", 2, "--script is required"},
        UsageCase{"FpsZero", "play content/demo --script s --fps 0", 2, "--fps"},
        UsageCase{"SeedNegative", "play content/demo --script s --seed -1", 2, "--seed"},
        // The flags follow the script's rules and say so in its words.
        UsageCase{"SeedPastItsRange", "play content/demo --script s --seed 18446744073709551616", 2,
                  "--seed: expected a whole number seed from 0 to "
                  "18446744073709551615, found \"18446744073709551616\""},
        UsageCase{"SeedInHex", "play content/demo --script s --seed 0x10", 2,
                  "--seed: expected a whole number seed from 0 to "
                  "18446744073709551615, found \"0x10\""},
        UsageCase{"SeedNegativeSaysTheRange", "play content/demo --script s --seed -1", 2,
                  "--seed: expected a whole number seed from 0 to "
                  "18446744073709551615, found \"-1\"\n"},
        UsageCase{"FpsInHex", "play content/demo --script s --fps 0x10", 2,
                  "--fps: expected a whole number of frames per second from 1 to "
                  "1000, found \"0x10\""},
        UsageCase{"FpsPastItsRange", "play content/demo --script s --fps 1001", 2,
                  "--fps: expected a whole number of frames per second from 1 to "
                  "1000, found \"1001\""},
        UsageCase{"FpsFraction", "play content/demo --script s --fps 2.5", 2,
                  "--fps: expected a whole number of frames per second"},
        UsageCase{"EmptyTracePath", "play content/demo --script s --trace ''", 2,
                  "--trace: expected a file path, found an empty one"},
        UsageCase{"MisspeltFlag", "components --jsn", 2, "--jsn"},
        // A video that cannot be written is refused before the script is read.
        UsageCase{"Mp4WithoutItsFolder",
                  "render content/demo --script s --out o --mp4 /nodir/x.mp4", 1,
                  "error: --mp4 /nodir/x.mp4: "},
        UsageCase{"RenderVideoIsDeprecated", "render content/demo --script s --out o --video v.mp4",
                  1, "warning: render --video is deprecated, use --mp4"},
        UsageCase{"Mp4AndVideo", "render c --script s --out o --mp4 a.mp4 --video b.mp4", 2,
                  "excludes"},
        UsageCase{"MissingContentFolder", "check /nonexistent/arprint", 1,
                  "error: /nonexistent/arprint: no such folder\n"}),
    testing_support::CaseName{});

// The whole of stdout is compared, so this also pins that the quality warning is not counted in
// the summary line: an unset required reference adds ", 1 warning" there, this one adds nothing.
TEST(CheckCommand, SummarisesGoodContentOnStdout) {
    const Outcome r = arprint("check " + quote(kFormatContent));
    EXPECT_EQ(r.code, 0) << r.err;
    // The format sample's target is a flat placeholder: a quality warning,
    // not a failure. Its one material names "unlit/color" without a shaders
    // folder: the renderer's built-in one draws it, so that is no warning.
    EXPECT_EQ(r.out,
              "warning: target Target_A: quality 0/100 (0 features, spread 0.00), below 40: too "
              "few or too clumped features to be found fast and held\n"
              "ok: 2 scenes, 13 objects, 17 components, 1 materials\n");
    // The quality warning above went to stdout. Warnings about fields go to stderr instead, as the
    // next tests show.
    EXPECT_EQ(r.err, "");
}

TEST(CheckCommand, ReportsEveryProblemOnStderr) {
    probe::TempContent t;
    // MainUIManager can open store links, so without a storeBase the check would report one more
    // error and the exact text below would not match.
    t.write("build.json",
            R"({"packageId": "p", "storeBase": "https://s.example", "scenes": ["a.json"]})");
    t.write("a.json", R"({"objects": [{"name": "C", "components": [
        {"type": "Canvas"}, {"type": "MainUIManager", "fields": {"PanelMenu": [], "x": 2.5}}]}]})");
    const Outcome r = arprint("check " + quote(t.dir()));
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    // Errors come before warnings even though the warnings point further left, at column 29
    // against 66 and 83. A bad field is located at its key, whereas a field that is absent has no
    // key and is located at its component.
    EXPECT_EQ(r.err,
              "a.json:2:66: error: C: /objects/0/components/1/fields/PanelMenu: expected a field "
              "of MainUIManager, found unknown "
              "field \"PanelMenu\", did you mean \"PanelsMenu\"?\n"
              "a.json:2:83: error: C: /objects/0/components/1/fields/x: expected an integer in "
              "the int32 range, found the number 2.5\n"
              "a.json:2:29: warning: C: /objects/0/components/1: expected \"SoundOnIMG\" of "
              "MainUIManager to be set, found it unset: MainUIManager always uses it, and each "
              "use will fail\n"
              "a.json:2:29: warning: C: /objects/0/components/1: expected \"SoundOffIMG\" of "
              "MainUIManager to be set, found it unset: MainUIManager always uses it, and each "
              "use will fail\n"
              "failed: 2 errors, 2 warnings\n");
}

// A support address may add headers and recipients to the mail it opens;
// `check` shows what it adds, and refuses nothing for it.
TEST(CheckCommand, ShowsWhatASupportAddressAddsToTheMail) {
    // An address and the part of the warning it must cause. The last case has both an extra
    // recipient and a header and expects them in a single message.
    struct Case {
        const char* address;
        const char* shown;  // empty: no warning
    };
    // clang-format off
    const Case cases[] = {
        {"help@example.org", ""},
        {"help@example.org?subject=Hello", "adds headers after \"?\" to the mail it opens: \"help@example.org?subject=Hello\""},
        {"a@b,c@d", "adds recipients after \",\" to the mail it opens"},
        {"a@b;c@d?cc=e@f", "adds recipients after \";\" and headers after \"?\" to the mail"},
    };
    // clang-format on
    for (const Case& c : cases) {
        probe::TempContent t;
        t.write("build.json",
                R"({"packageId": "p", "storeBase": "https://s.example", "scenes": ["a.json"]})");
        // Json::dump() supplies the quotes and any escaping, so an address can be placed in the
        // scene text as it stands.
        t.write("a.json", R"({"objects": [{"name": "C", "components": [{"type": "Canvas"},
            {"type": "MainUIManager", "fields": {"supportEmail": )" +
                              Json(c.address).dump() + "}}]}]}");
        const Outcome r = arprint("check " + quote(t.dir()));
        EXPECT_EQ(r.code, 0) << r.err;
        // Stderr is never empty here, because the unset SoundOnIMG and SoundOffIMG bring warnings
        // of their own. The test therefore looks for the wording that only the support address
        // warning has.
        const bool warned =
            r.err.find("\"supportEmail\" of MainUIManager adds") != std::string::npos;
        // Checked in both directions: the plain address must stay without this warning just as the
        // others must have it.
        EXPECT_EQ(warned, *c.shown != '\0') << c.address << "\n" << r.err;
        if (*c.shown != '\0') {
            EXPECT_NE(r.err.find(c.shown), std::string::npos) << r.err;
        }
    }
}

// Fields are addressed by position, in the order in which the listing prints them, so adding or
// moving a field in one of these types can require new indexes here.
TEST(ComponentsCommand, ListsFieldsWithTypesDefaultsAndAccess) {
    const Outcome r = arprint("components --json");
    ASSERT_EQ(r.code, 0) << r.err;
    const Json types = Json::parse(r.out);
    // Returns a copy of the entry, so the caller can erase members without changing the parsed
    // listing.
    const auto type = [&](const std::string& name) {
        for (const Json& t : types)
            if (t["type"] == name) return t;
        // ADD_FAILURE records the failure and carries on. An ASSERT macro cannot be used here,
        // since it returns void and this lambda returns a Json.
        ADD_FAILURE() << "no type " << name;
        return Json();
    };
    // Descriptions are tested with the reference (components_reference_test.cpp).
    Json fill_method = type("Image")["fields"][2];
    // With the description gone the whole object is compared, so a member added to the listing of
    // a field fails here too.
    fill_method.erase("description");
    EXPECT_EQ(fill_method, Json::parse(R"({"name": "fillMethod", "type": "enum<FillMethod>",
                                                          "default": "Radial360", "access": "public"})"));
    EXPECT_EQ(type("Image")["fields"][1]["default"], Json::parse("[1.0, 1.0, 1.0, 1.0]"));
    EXPECT_EQ(type("Button")["fields"][0]["type"], "list<operation>");
    // The same float widened to double is about 1.777777791, which would not compare equal to this
    // literal.
    EXPECT_EQ(type("Camera")["fields"][3]["default"], 1.7777778);  // the float's shortest form
    EXPECT_EQ(type("MainUIManager")["fields"][0]["type"], "list<object>");
    EXPECT_EQ(type("MainUIManager")["fields"][0]["default"], Json::array());
    // Index 7 is doeh: LostFound describes myObject, myButtonInfo, AR_Camera_Effects_And_Others,
    // PanelInfo_SCAN, need_ACEAO, OneTime and TryToScan before it, as 0 to 6.
    EXPECT_EQ(type("LostFound")["fields"][7]["type"], "component<ImageTarget>");
    EXPECT_EQ(type("LostFound")["fields"][7]["default"], nullptr);
}

TEST(ComponentsCommand, FlagsTheReferencesATypeAlwaysUses) {
    // Which references each type marks is its folder's business and tested
    // there; here: the listing carries the marks, only as true, and only on
    // the fields marked.
    const Outcome r = arprint("components --json");
    // Fatal, because parsing the output of a failed run would only hide the real message behind a
    // parse error.
    ASSERT_EQ(r.code, 0) << r.err;
    std::set<std::string> required;
    for (const Json& t : Json::parse(r.out)) {
        for (const Json& f : t["fields"]) {
            // An unmarked field must leave the member out altogether; a listing with "required":
            // false would fail the next check.
            if (f.contains("required")) {
                EXPECT_EQ(f["required"], true);
                required.insert(t["type"].get<std::string>() + "." + f["name"].get<std::string>());
            }
        }
    }
    // The three LostFound names are the fields on which its describe() calls required().
    for (const char* marked : {"LostFound.myObject", "LostFound.myButtonInfo",
                               "LostFound.PanelInfo_SCAN", "MainUIManager.SoundOnIMG",
                               "MainUIManager.SoundOffIMG", "ImageCicle2.Logo", "ImageSicle.Logo"})
        EXPECT_EQ(required.count(marked), 1u) << marked;
    // Guards against a listing that marks everything, which the loop above would accept.
    for (const char* unmarked : {"MainUIManager.PanelsMenu", "MainUIManager.ARCam",
                                 "UIManager.MyPanelInfo", "LostFound.OneTime"})
        EXPECT_EQ(required.count(unmarked), 0u) << unmarked;
}

// Collects the rules by type name first, so that each expectation can name its type whatever the
// order of the listing.
TEST(ComponentsCommand, ListsThePlacementRulesEachTypeDeclares) {
    const Outcome r = arprint("components --json");
    ASSERT_EQ(r.code, 0) << r.err;
    std::map<std::string, Json> placement;
    // A type without the member is stored as an empty object. A type that is not listed at all
    // would read as null from the map, so the Canvas check below also proves that Canvas is
    // listed.
    for (const Json& t : Json::parse(r.out))
        placement[t["type"].get<std::string>()] = t.value("placement", Json::object());
    for (const char* ui : {"Image", "Text", "RawImage", "Button", "DragSurface"})
        EXPECT_EQ(placement[ui], Json::parse(R"({"needsCanvasAbove": true})")) << ui;
    EXPECT_EQ(placement["MeshRenderer"], Json::parse(R"({"onePerObjectOfKind": "MeshRenderer"})"));
    EXPECT_EQ(placement["SkinnedMeshRenderer"],
              Json::parse(R"({"onePerObjectOfKind": "SkinnedMeshRenderer"})"));
    EXPECT_EQ(placement["ImageTarget"], Json::parse(R"({"namesBuildTarget": "targetName"})"));
    EXPECT_EQ(placement["Canvas"], Json::object());  // only where a rule holds
}

// The build and scene texts are spliced into JSON that is already open, so each non-empty one
// starts with its own comma. An empty report doubles as the expectation that the check exits with
// 0.
struct StoreBaseCase {
    const char* name;
    const char* build;   // the storeBase member, or ""
    const char* scene;   // components on C, under a Canvas
    const char* report;  // stderr, or "" when the check passes
};

class StoreBase : public ::testing::TestWithParam<StoreBaseCase> {};

// A component that opens store links needs an absolute https:// base.
TEST_P(StoreBase, IsRequiredOnlyWhereAStoreLinkCanBeOpened) {
    const StoreBaseCase& c = GetParam();
    probe::TempContent t;
    // The fixed part is 39 characters long, and each storeBase text adds a comma and a space
    // before its key. That puts the key at column 42, the position in the reports, while a missing
    // base is reported at 1:1 because there is no key to point at.
    t.write("build.json",
            std::string(R"({"packageId": "p", "scenes": ["a.json"])") + c.build + "}");
    t.write("a.json",
            std::string(R"({"objects": [{"name": "C", "components": [{"type": "Canvas"})") +
                c.scene + "]}]}");
    const Outcome r = arprint("check " + quote(t.dir()));
    EXPECT_EQ(r.code, *c.report ? 1 : 0) << r.err;
    // Drops the closing "failed: ..." line so that a case lists only its error. When that line is
    // absent, find() gives npos and substr() keeps the whole text.
    const std::string err = r.err.substr(0, r.err.find("\nfailed"));
    // A passing case compares the full stderr with the empty string, so even a warning fails it.
    EXPECT_EQ(*c.report ? err : r.err, c.report);
}

// Both sound references are set, to the object itself, only to keep the warnings about unset
// required references out of stderr. NoStoreLinks leaves this component out and passes without a
// base, which shows that the component creates the need.
constexpr const char* kRateUs =
    R"(, {"type": "MainUIManager", "fields": {"SoundOnIMG": {"object": "C"}, "SoundOffIMG": {"object": "C"}}})";

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, StoreBase, ::testing::Values(
    StoreBaseCase{"NoStoreLinks", "", "", ""},
    StoreBaseCase{"HttpsBase", R"(, "storeBase": "https://play.google.com")", kRateUs, ""},
    StoreBaseCase{"HttpsBaseWithPortAndPath", R"(, "storeBase": "https://store.example:8443/apps")", kRateUs, ""},
    StoreBaseCase{"MissingBase", "", kRateUs, R"(build.json:1:1: error: /: expected an absolute https:// "storeBase" (such as "https://play.google.com"), found none: MainUIManager.RateUs on C (a.json /objects/0/components/1) opens store links built from it)"},
    StoreBaseCase{"HttpBase", R"(, "storeBase": "http://play.google.com")", kRateUs, R"(build.json:1:42: error: /storeBase: expected an absolute https:// "storeBase" (such as "https://play.google.com"), found "http://play.google.com": MainUIManager.RateUs on C (a.json /objects/0/components/1) opens store links built from it)"},
    StoreBaseCase{"BaseWithoutScheme", R"(, "storeBase": "play.google.com")", kRateUs, R"(build.json:1:42: error: /storeBase: expected an absolute https:// "storeBase" (such as "https://play.google.com"), found "play.google.com": MainUIManager.RateUs on C (a.json /objects/0/components/1) opens store links built from it)"},
    StoreBaseCase{"BaseWithoutHost", R"(, "storeBase": "https:///path")", kRateUs, R"(build.json:1:42: error: /storeBase: expected an absolute https:// "storeBase" (such as "https://play.google.com"), found "https:///path": MainUIManager.RateUs on C (a.json /objects/0/components/1) opens store links built from it)"}),
    testing_support::CaseName{});
// clang-format on

// An unset reference a type always uses is a warning: check passes and says
// so, unless warnings are errors.
TEST(CheckCommand, WarnsAboutUnsetRequiredReferencesAndWerrorFailsOnThem) {
    // Here the reference is written as null instead of being left out. It still counts as unset,
    // but the warning can now point at the key "Logo", column 85 of the second line, where an
    // absent field would be reported at its component.
    probe::TempContent t;
    t.write("build.json", R"({"packageId": "p", "scenes": ["a.json"]})");
    t.write("a.json", R"({"objects": [{"name": "C", "components": [{"type": "Canvas"}],
        "children": [{"name": "L", "components": [{"type": "ImageSicle", "fields": {"Logo": null}}]}]}]})");
    const std::string warning =
        "a.json:2:85: warning: C/L: /objects/0/children/0/components/0/fields/Logo: expected "
        "\"Logo\" of ImageSicle to be set, found it unset: ImageSicle always uses it, and each "
        "use will fail\n";
    Outcome r = arprint("check " + quote(t.dir()));
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, warning);
    EXPECT_EQ(r.out, "ok: 1 scenes, 2 objects, 2 components, 0 materials, 1 warning\n");
    // The same content fails with the same warning text. The summary still counts it as a warning,
    // with 0 errors, and nothing goes to stdout.
    r = arprint("check --werror " + quote(t.dir()));
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, warning + "failed: 0 errors, 1 warning (--werror: warnings are errors)\n");
}

// Gives each test a temporary folder with a script file and a trace path. Both lie in t.outside(),
// apart from the content folder t.dir(), so tests can write content without mixing it with inputs
// and outputs.
class PlayCommand : public ::testing::Test {
protected:
    // Every call writes the same s.session and replaces what was there. A test with several
    // scripts has to finish its runs with one before it asks for the next, since the returned
    // paths are equal.
    fs::path script(const std::string& text) {
        const fs::path p = t.outside() / "s.session";
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before the program is started.
        std::ofstream(p) << text;
        return p;
    }
    // Must stay declared above trace: members are initialised in declaration order, and the
    // initialiser of trace calls t.outside().
    probe::TempContent t;
    fs::path trace = t.outside() / "trace.jsonl";
};

TEST_F(PlayCommand, WritesOneTraceLinePerFrameWithKeysInOrder) {
    // At 10 fps the run up to 0.5 s covers frames 0 to 5, so six trace lines are expected, and the
    // click at 0.2 s falls in frame 2. The script's own 60 fps would give 31 frames and put the
    // click in frame 12.
    const Outcome r =
        arprint("play " + quote(kFormatContent) + " --quiet --fps 10 --trace " + quote(trace) +
                " --script " + quote(script("fps 60\nat 0.2 click Canvas/Open\nend 0.5\n")));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(
        r.out,
        "ok: 0 expectations, 6 frames, 0 errors logged\n");  // --fps overrides the script's 60
    EXPECT_EQ(r.err, "");                                    // --quiet
    std::ifstream in(trace);
    // ordered_json keeps members in the order of the file. The default nlohmann::json sorts them
    // by key, which would make the order check below meaningless.
    std::vector<nlohmann::ordered_json> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(nlohmann::ordered_json::parse(line));
    ASSERT_EQ(lines.size(), 6u);
    std::vector<std::string> keys;
    for (const auto& item : lines[0].items())
        keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"frame", "time", "events", "activated", "deactivated",
                                              "log", "routines_started", "routines_ended", "urls",
                                              "scene"}));
    EXPECT_EQ(lines[0]["activated"][0], "Canvas");  // the first scene's load belongs to frame 0
    EXPECT_EQ(lines[2]["frame"], 2);
    EXPECT_DOUBLE_EQ(lines[2]["time"].get<double>(), 0.2);
    EXPECT_EQ(lines[2]["events"], nlohmann::ordered_json::parse(R"(["click Canvas/Open"])"));
    EXPECT_EQ(lines[2]["activated"], nlohmann::ordered_json::parse(R"(["Canvas/Info"])"));
    // No file with the ".partial" suffix may remain beside the finished trace after a good run.
    EXPECT_FALSE(fs::exists(trace.string() + ".partial"));
}

TEST_F(PlayCommand, NarratesEventsAndSceneSwitchesInFrameOrder) {
    // Neither the script nor a flag sets a rate here, and the expected text shows 60 fps in use:
    // 0.2 s times 60 is frame 12. With --quiet the narration is all that stderr holds, so it can
    // be compared as a whole.
    const Outcome r = arprint("play " + quote(kFormatContent) + " --quiet --narrate --script " +
                              quote(script("at 0.2 click Canvas/Open\nend 0.3\n")));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "[frame 0 0.000s] scene 0 is running\n[frame 12 0.200s] click Canvas/Open\n");
}

TEST_F(PlayCommand, NarratesEveryReloadOfTheRunningScene) {
    // The restart key held in the launch scene reloads it at the end of
    // frames 6, 7 and 8: each load is told, not only a change of index, the
    // loads in a row folded into one line with their count.
    probe::TempContent content;
    content.write("build.json", R"({"packageId": "p", "scenes": ["scenes/a.json"]})");
    content.write("scenes/a.json",
                  R"({"objects": [{"name": "Keys", "components": [{"type": "SpaceHelp"}]}]})");
    // At 60 fps the key goes down in frame 6 and up in frame 9, so it is held for three frames,
    // the x3 below. Moving either time changes the count and the frame numbers.
    content.write("s.session", "at 0.1 key space down\nat 0.15 key space up\nend 0.2\n");
    const Outcome r = arprint("play " + quote(content.dir()) + " --quiet --narrate --script " +
                              quote(content.dir() / "s.session"));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err,
              "[frame 0 0.000s] scene 0 is running\n[frame 6 0.100s] key space down\n"
              "[frame 6 0.100s] scene 0 is running (x3)\n[frame 9 0.150s] key space up\n");
}

TEST_F(PlayCommand, FailedExpectationsExitOneAndNameTheScriptLine) {
    // The second line holds and the other two fail, so the run goes on after a failed expectation
    // and reports each one by its line. There is no "end" line, and with everything at time 0 the
    // run is a single frame.
    const fs::path s =
        script("at 0 expect active Canvas/Info\nat 0 expect scene 0\nat 0 expect scene 1\n");
    const Outcome r = arprint("play " + quote(kFormatContent) + " --quiet --script " + quote(s));
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, s.string() + ":1: expected active Canvas/Info, saw inactive\n" + s.string() +
                         ":3: expected scene 1, saw scene 0\nfailed: 2 of 3 expectations, 1 "
                         "frames, 0 errors logged\n");
}

TEST_F(PlayCommand, RefusesBadScriptsAndBadContentWithoutRunningOrLeavingATrace) {
    // The first line is valid and only the second has a bad time, which proves that the script is
    // read completely before anything runs.
    Outcome r = arprint("play " + quote(kFormatContent) + " --trace " + quote(trace) +
                        " --script " + quote(script("at 1 click A\nat x click B\n")));
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("s.session:2: expected a time in seconds"), std::string::npos) << r.err;

    t.write("build.json", R"({"packageId": "p", "scenes": ["a.json"]})");
    // "Probe" is not a registered component type. Column 44 is where the "type" key of that
    // component starts.
    t.write("a.json", R"({"objects": [{"name": "A", "components": [{"type": "Probe"}]}]})");
    r = arprint("play " + quote(t.dir()) + " --trace " + quote(trace) + " --script " +
                quote(script("end 1\n")));
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(
        r.err.find("a.json:1:44: error: A: /objects/0/components/0/type: expected a registered "
                   "component type"),
        std::string::npos)
        << r.err;
    // Both refused runs were given this trace path, so one check at the end covers them both.
    EXPECT_FALSE(fs::exists(trace));
    EXPECT_FALSE(fs::exists(trace.string() + ".partial"));
}

TEST_F(PlayCommand, RefusesATraceOverTheScriptOrADeviceBeforeRunning) {
    const fs::path s = script("at 0.1 click Canvas/Open\nend 0.2\n");
    // The first target is the script that the run itself reads, the second a device instead of a
    // regular file. Both have to be refused by the same kind of message.
    for (const fs::path& target : {s, fs::path("/dev/null")}) {
        const Outcome r = arprint("play " + quote(kFormatContent) + " --quiet --trace " +
                                  quote(target) + " --script " + quote(s));
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.out, "");
        // rfind with position 0 can match only at the start, so this is a test for the prefix; the
        // reason after "expected" is left open because it differs between targets.
        EXPECT_EQ(r.err.rfind("error: --trace " + target.string() + ": expected ", 0), 0u) << r.err;
    }
    // The script was named as an output, so its text must have survived the refusal.
    EXPECT_EQ(slurp(s), "at 0.1 click Canvas/Open\nend 0.2\n");
    // Exactly two entries also rules out a leftover partial trace, under whatever name it might
    // have been written.
    EXPECT_EQ(std::distance(fs::directory_iterator(t.outside()), fs::directory_iterator()), 2)
        << "only the content folder and the script";
}

TEST_F(PlayCommand, AcceptsTheWholeSeedRangeFromTheCommandLine) {
    // 18446744073709551615 is 2^64 - 1, the largest accepted seed and the counterpart of the
    // SeedPastItsRange case. The run up to 0.1 s at 10 fps consists of frames 0 and 1.
    const Outcome r = arprint("play " + quote(kFormatContent) +
                              " --quiet --fps 10 --seed 18446744073709551615 --script " +
                              quote(script("end 0.1\n")));
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "ok: 0 expectations, 2 frames, 0 errors logged\n");
}

TEST_F(PlayCommand, RefusesRunsPastTheFrameCapBeforeRunning) {
    struct Case {
        std::string script, flags, message;
    };
    const std::vector<Case> cases = {
        {"fps 1000\nend 100000\n", "",
         ":2: expected a run of at most 10000000 frames, found 100000001 frames up to 100000 s "
         "at 1000 fps\n"},
        {"at 1 click A\nat 20000 click B\n", "--fps 1000",
         ":2: expected a run of at most 10000000 frames, found 20000001 frames up to 20000 s at "
         "1000 fps (from --fps)\n"},
        {"at frame 20000000 click A\nend 1\n", "",
         ":1: expected a run of at most 10000000 frames, found 20000001 frames up to frame "
         "20000000\n"},
    };
    for (const Case& c : cases) {
        const fs::path s = script(c.script);
        const Outcome r = arprint("play " + quote(kFormatContent) + " --quiet " + c.flags +
                                  " --trace " + quote(trace) + " --script " + quote(s));
        EXPECT_EQ(r.code, 1);
        // The exact match also shows that the refusal is all stderr contains: no summary line
        // follows, as it would after a run.
        EXPECT_EQ(r.err, s.string() + c.message);
        EXPECT_FALSE(fs::exists(trace));
    }
    // At 1 fps a run of 9999 s has frames 0 to 9999, which makes 10000. The flag wins over the
    // script's rate even when it comes after --script.
    EXPECT_EQ(
        arprint("play " + quote(kFormatContent) + " --quiet --script " +
                quote(script("fps 1000\nend 9999\n")) + " --fps 1")
            .out,
        "ok: 0 expectations, 10000 frames, 0 errors logged\n");  // --fps 1 brings it under the cap
}

}  // namespace

namespace {

// Clears the panel reference, then calls the operation that uses it: one
// error at 0.1 s (frame 1 at 10 fps).
constexpr const char* kOneError =
    "at 0.1 set Canvas#UIManager.MyPanelInfo null\nat 0.1 call Canvas#UIManager.InfoPanelActive\n";

}  // namespace

// Three runs of the same error: tolerated by default, fatal under --strict, and accepted under
// --strict once the script expects it.
TEST_F(PlayCommand, CountsErrorsAndStrictFailsThoseNoLineExpected) {
    const std::string play = "play " + quote(kFormatContent) + " --quiet --fps 10 ";
    const fs::path plain = script(std::string(kOneError) + "end 0.2\n");
    Outcome r = arprint(play + "--script " + quote(plain));
    // A logged error alone does not change the exit code; it only shows up in the count.
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "ok: 0 expectations, 3 frames, 1 error logged\n");

    r = arprint(play + "--strict --script " + quote(plain));
    EXPECT_EQ(r.code, 1);
    // The summary says 0 of 0 expectations failed, yet the exit code is 1: a strict failure is
    // reported apart from the script's expectations. The first error is quoted with its frame and
    // time, 1 and 0.100 s at 10 fps.
    EXPECT_EQ(r.err,
              plain.string() +
                  ": --strict: 1 error logged that no \"expect errors\" line accounted "
                  "for; the first: [frame 1 0.100s] error: Canvas UIManager.InfoPanelActive: "
                  "missing reference 'MyPanelInfo': not set\n"
                  "failed: 0 of 0 expectations, 3 frames, 1 error logged\n");

    // This overwrites the file that plain also names, so both runs with plain have to come first.
    // The new line follows the failing call at the same time, 0.1 s, and accounts for exactly one
    // error.
    const fs::path expected = script(std::string(kOneError) + "at 0.1 expect errors 1\nend 0.2\n");
    r = arprint(play + "--strict --script " + quote(expected));
    EXPECT_EQ(r.code, 0) << r.err;
    // The error still appears in the count although it was expected, and "expect errors" itself
    // counts as one expectation.
    EXPECT_EQ(r.out, "ok: 1 expectations, 3 frames, 1 error logged\n");
}

TEST_F(PlayCommand, TheLastScenesTeardownIsPartOfTheRun) {
    // A flash left on to the end switches the camera effect off as the run
    // ends: with its camera set that logs nothing, with it cleared the
    // failure counts like any other.
    const fs::path effects = fs::path(ARPRINT_SOURCE_DIR) / "tests/sessions/effects/content";
    const std::string play = "play " + quote(effects) + " --quiet --fps 10 --strict ";
    const std::string on = "at 0.1 activate Probe/Flash\n";
    // The run has frames 0 to 3, and --strict makes any error during the teardown visible in the
    // exit code.
    Outcome r = arprint(play + "--script " + quote(script(on + "end 0.3\n")));
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "ok: 0 expectations, 4 frames, 0 errors logged\n");

    // The reference is cleared after the flash was activated at 0.1 s, and the script never
    // deactivates the flash. The single error therefore comes from on_disable at the end, in frame
    // 3 at 0.3 s.
    const fs::path cleared =
        script(on + "at 0.2 set Probe/Flash#EffectGlitchAR.AR_Cam null\nend 0.3\n");
    r = arprint(play + "--script " + quote(cleared));
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, cleared.string() +
                         ": --strict: 1 error logged that no \"expect errors\" line accounted "
                         "for; the first: [frame 3 0.300s] error: Probe/Flash "
                         "EffectGlitchAR.on_disable: missing reference 'AR_Cam': not set\n"
                         "failed: 0 of 0 expectations, 4 frames, 1 error logged\n");
}

TEST_F(PlayCommand, TraceValuesRecordsEachListedValuePerFrame) {
    const fs::path values = t.outside() / "values.txt";
    // The "#" line is skipped, and each other line becomes the key of its value in the trace, word
    // for word.
    std::ofstream(values) << "# what to record\nfield Canvas/Open#Image.fillAmount\nvolume\n"
                             "transform Prop world position\nfield Canvas/Gone#Image.color\n";
    const Outcome r =
        arprint("play " + quote(kFormatContent) + " --quiet --fps 10 --trace " + quote(trace) +
                " --trace-values " + quote(values) + " --script " +
                quote(script("at 0.1 set Canvas/Open#Image.fillAmount 0.75\nend 0.2\n")));
    ASSERT_EQ(r.code, 0) << r.err;
    std::ifstream in(trace);
    std::vector<nlohmann::ordered_json> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(nlohmann::ordered_json::parse(line));
    ASSERT_EQ(lines.size(), 3u);
    // Comparing the dumped text pins the order of the values as well, which follows the list.
    // Canvas/Gone yields null here, and the run still succeeds.
    EXPECT_EQ(
        lines[0]["values"].dump(),
        R"({"field Canvas/Open#Image.fillAmount":0.3,"volume":1.0,)"
        R"("transform Prop world position":[0.0,1.0,2.0],"field Canvas/Gone#Image.color":null})");
    // The set at 0.1 s is frame 1 at 10 fps, and the new value is already in the record of that
    // same frame.
    EXPECT_EQ(lines[1]["values"]["field Canvas/Open#Image.fillAmount"], 0.75);
    EXPECT_EQ(lines[1]["events"][0], "set Canvas/Open#Image.fillAmount 0.75");
}

TEST_F(PlayCommand, RefusesABadValueListWithItsLineAndTraceValuesWithoutATrace) {
    const fs::path values = t.outside() / "values.txt";
    std::ofstream(values) << "volume\nfield Canvas/Open#Imag.fillAmount\nspeed\n";
    const fs::path s = script("end 0.1\n");
    Outcome r = arprint("play " + quote(kFormatContent) + " --quiet --trace " + quote(trace) +
                        " --trace-values " + quote(values) + " --script " + quote(s));
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, values.string() +
                         ":3: expected field, transform, material, material-asset, camera, volume, "
                         "timescale, routines, found \"speed\"\n");
    std::ofstream(values) << "field Canvas/Open#Imag.fillAmount\n";
    r = arprint("play " + quote(kFormatContent) + " --quiet --trace " + quote(trace) +
                " --trace-values " + quote(values) + " --script " + quote(s));
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, values.string() +
                         ":1: expected a registered component type, found \"Imag\", did you mean "
                         "\"Image\"?\n");
    // The list still holds the bad type, but the missing --trace is reported instead and with code
    // 2, so the flags are checked before the list is judged.
    r = arprint("play " + quote(kFormatContent) + " --quiet --trace-values " + quote(values) +
                " --script " + quote(s));
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err, "error: --trace-values needs --trace\n");
}
