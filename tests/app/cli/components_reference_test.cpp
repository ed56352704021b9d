// The component reference: every declaration carries a description, the
// listings carry them, and docs/components.md is what the registry generates.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "app/cli/commands.hpp"
#include "app/run/all_components.hpp"
#include "scenefile/json_text.hpp"
#include "support/shell_command.hpp"

namespace {

using scenefile::Json;

// Built on the first call and then shared as const. A test that needs types of its own fills a
// local registry, since adding to this one would change what the others list.
const host::TypeRegistry& app_registry() {
    static const host::TypeRegistry registry = [] {
        host::TypeRegistry r;
        app::register_all_components(r);
        return r;
    }();
    return registry;
}

// EXPECT is used because gtest's ASSERT macros return without a value and compile only in void
// functions. A wrong exit code is recorded, and the text written so far still goes back to the
// caller.
std::string listing(app::ComponentsFormat format) {
    std::ostringstream out;
    EXPECT_EQ(app::run_components(app_registry(), format, out), app::kExitOk);
    return out.str();
}

TEST(ComponentsReference, EveryTypeFieldOperationAndEventIsDescribed) {
    std::string missing;
    // Collects the names into one string, so a single failure lists them all, one per line.
    for (const std::string& name : host::missing_descriptions(app_registry()))
        missing += "\n  " + name;
    EXPECT_EQ(missing, "") << "declared in describe() without a description:" << missing;
}

TEST(ComponentsReference, MissingDescriptionsAreNamedByWhatLacksThem) {
    struct Bare final : host::Component {
        float speed = 1.0f;
        host::Event<Bare> done;
        void Go() {}
        static void describe(host::Fields<Bare>& f) {
            f.field("speed", &Bare::speed).operation("Go", &Bare::Go).event("done", &Bare::done);
        }
    };
    host::TypeRegistry registry;
    registry.add<Bare>("Bare");
    // The comparison fixes the order as well as the spelling: the type first, then its field, its
    // operation with () and its event with a suffix, as describe() declares them here.
    EXPECT_EQ(host::missing_descriptions(registry),
              (std::vector<std::string>{"Bare", "Bare.speed", "Bare.Go()", "Bare.done (event)"}));
}

TEST(ComponentsReference, JsonCarriesTheDescriptionsBesideTheExistingKeys) {
    const Json types = Json::parse(listing(app::ComponentsFormat::Json));
    // Looks a type up by name and returns a copy. A name that is not listed adds a failure and
    // gives null, so the message names the type that is gone.
    const auto type = [&](const std::string& name) {
        for (const Json& t : types)
            if (t["type"] == name) return t;
        ADD_FAILURE() << "no type " << name;
        return Json();
    };
    for (const Json& t : types) {
        SCOPED_TRACE(t["type"].get<std::string>());
        EXPECT_FALSE(t["description"].get<std::string>().empty());
        EXPECT_FALSE(t["group"].get<std::string>().empty());
        for (const Json& f : t["fields"])
            EXPECT_FALSE(f["description"].get<std::string>().empty()) << f["name"];
    }
    const Json lost_found = type("LostFound");
    EXPECT_EQ(lost_found["group"], "targets");
    // Found by position: index 7 is the eighth field listed, so a field added or moved ahead of
    // doeh shifts it and this line has to follow.
    EXPECT_EQ(lost_found["fields"][7]["name"], "doeh");
    EXPECT_NE(lost_found["fields"][7]["description"].get<std::string>().find("ImageTarget"),
              std::string::npos);
    ASSERT_EQ(lost_found["operations"].size(), 2u);
    EXPECT_EQ(lost_found["operations"][1]["name"], "Lost");
    EXPECT_FALSE(lost_found["operations"][1]["description"].get<std::string>().empty());
    const Json events = type("ImageTarget")["events"];
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]["name"], "found");
    EXPECT_EQ(events[1]["name"], "lost");
    EXPECT_EQ(type("DragSurface")["events"].size(), 2u);
    // A missing key would read as null, which does not equal an empty array.
    EXPECT_EQ(type("Canvas")["operations"], Json::array());  // present, empty
}

// What check holds content to, declared in describe(), reaches every
// listing: as keys in the JSON, in words in the table and the page.
TEST(ComponentsReference, DeclaredRulesAreListedAsKeysAndInWords) {
    const Json types = Json::parse(listing(app::ComponentsFormat::Json));
    // With an empty field name this gives the type's placement object, where the rules about the
    // whole component sit. Nothing found gives null, and value() on null throws, so a misspelt row
    // below fails the test.
    const auto entry = [&](const std::string& type, const std::string& field) {
        for (const Json& t : types) {
            if (t["type"] != type) continue;
            if (field.empty()) return t.value("placement", Json());
            for (const Json& f : t["fields"])
                if (f["name"] == field) return f;
        }
        return Json();
    };
    struct Case {
        const char *type, *field, *key;
        Json value;
        const char* words;
    };
    // clang-format off
    const Case cases[] = {
        {.type = "MainUIManager", .field = "PanelsMenu", .key = "minLength", .value = 6, .words = "Must have at least 6 entries."},
        {.type = "Dissolver", .field = "Duration", .key = "positive", .value = true, .words = "Must be greater than 0."},
        {.type = "MainUIManager", .field = "ARCam", .key = "carrying", .value = "TrackingBehaviour", .words = "Must name an object with a TrackingBehaviour."},
        {.type = "RefreshMove", .field = "Text1", .key = "carrying", .value = "TypeText", .words = "Must name an object with a TypeText."},
        {.type = "LostFound", .field = "", .key = "needsOnObject", .value = Json::array({"ImageTarget"}), .words = "needs an ImageTarget on its own object"},
        {.type = "DemoHelper", .field = "", .key = "needsOnObject", .value = Json::array({"Dissolver", "MeshRenderer"}), .words = "needs a Dissolver and a MeshRenderer on its own object"},
        {.type = "TrackingBehaviour", .field = "", .key = "tracksTargets", .value = true, .words = "tracks the build's targets"},
    };
    // clang-format on
    const std::string table = listing(app::ComponentsFormat::Table);
    const std::string page = listing(app::ComponentsFormat::Markdown);
    std::string table_words;  // the table wraps and indents descriptions
    // Turns each run of spaces and newlines into one space and drops leading ones, so a phrase
    // split over lines can be found: "Must be", a newline, eight spaces and "greater than 0."
    // become "Must be greater than 0.". The page is searched as it stands.
    for (const char c : table) {
        const bool space = c == ' ' || c == '\n';
        if (!space || (!table_words.empty() && table_words.back() != ' '))
            table_words += space ? ' ' : c;
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.field);
        // A missing key yields null and so differs from the expected value. Arrays compare in
        // order, so Dissolver has to come before MeshRenderer.
        EXPECT_EQ(entry(c.type, c.field).value(c.key, Json()), c.value);
        EXPECT_NE(page.find(c.words), std::string::npos);
        EXPECT_NE(table_words.find(c.words), std::string::npos);
    }
    // Only where declared: the common entry stays short.
    EXPECT_FALSE(entry("MainUIManager", "x").contains("minLength"));
    EXPECT_FALSE(entry("MainUIManager", "x").contains("carrying"));
}

TEST(ComponentsReference, TableFitsEightyColumnsAndGroupsEachType) {
    const std::string table = listing(app::ComponentsFormat::Table);
    std::istringstream lines(table);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        // Counts UTF-8 characters, not bytes, by skipping continuation bytes, whose top two bits
        // are 10. The two-byte é is C3 A9: C3 & C0 is C0 and counts, A9 & C0 is 80 and does not.
        std::size_t columns = 0;
        for (const char c : line)
            if ((static_cast<unsigned char>(c) & 0xC0u) != 0x80u) ++columns;
        EXPECT_LE(columns, 80u) << "line " << number << ": " << line;
    }
    // A type's block: its name and folder, its description, then its parts.
    const std::size_t at = table.find("\nRawCircle  (sequences)\n  The phone screen sequence");
    // Has to stop here on a miss: the search and the substr below start from at, and substr throws
    // when it begins past the end.
    ASSERT_NE(at, std::string::npos) << table;
    EXPECT_NE(table.find("\n    POLOSKI           object = null  (required)\n"
                         "        The stripes (poloski),",
                         at),
              std::string::npos)
        << table.substr(at, 1200);
}

TEST(ComponentsReference, CheckedInPageIsWhatTheRegistryGenerates) {
    const std::filesystem::path page =
        std::filesystem::path(ARPRINT_SOURCE_DIR) / "docs/components.md";
    const std::string generated = listing(app::ComponentsFormat::Markdown);
    const std::string checked_in = testing_support::slurp(page);
    if (generated == checked_in) return;
    std::istringstream g(generated), c(checked_in);
    std::string gl, cl;
    int line = 0;
    while (true) {
        ++line;
        const bool more_g = static_cast<bool>(std::getline(g, gl));
        const bool more_c = static_cast<bool>(std::getline(c, cl));
        // Both run out together only when the texts differ in a final newline, which getline
        // drops: "a" with and without one gives the same lines. The failure is still added, with a
        // line number one past the last.
        if (!more_g && !more_c) break;
        if (gl != cl || more_g != more_c) break;
    }
    ADD_FAILURE() << page.string()
                  << " is stale: the components' descriptions changed. Regenerate it with "
                     "`make docs` (arprint components --markdown > docs/components.md) and "
                     "commit it.\nFirst difference, line "
                  << line << ":\n  generated:  " << gl << "\n  checked in: " << cl;
}

}  // namespace
