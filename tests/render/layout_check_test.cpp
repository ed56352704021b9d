// check's layout check: what a person could not use, found on the build's
// screens and reported on the object's line.
#include <gtest/gtest.h>

#include <string>

#include "host/builtin_components.hpp"
#include "render/layout_check.hpp"
#include "tests/scenefile/temp_content.hpp"

namespace {

constexpr const char* kScene = R"({"objects": [
 {"name": "Canvas", "components": [{"type": "Canvas", "fields": {"referenceResolution": [720, 1280]}}],
  "children": [
   {"name": "Panel", "active": false, "children": [
     {"name": "Inner", "rect": {"position": [0, -300], "size": [200, 60]}, "components": [{"type": "Button"}]}]},
   {"name": "Off", "rect": {"position": [400, 0], "size": [100, 60]}, "components": [{"type": "Button"}]},
   {"name": "Under", "rect": {"position": [0, -300], "size": [200, 60]}, "components": [{"type": "Button"}]},
   {"name": "Over", "rect": {"position": [0, -300], "size": [100, 60]}, "components": [{"type": "Button"}]},
   {"name": "Top", "rect": {"anchor": [0.5, 1], "pivot": [0.5, 1], "size": [200, 60]},
    "components": [{"type": "Button"}]},
   {"name": "Safe", "rect": {"anchor": [0.5, 1], "pivot": [0.5, 1], "position": [0, -100], "size": [200, 60], "safeArea": true},
    "components": [{"type": "Button"}]},
   {"name": "Long", "rect": {"position": [0, 200], "size": [300, 60]},
    "components": [{"type": "Text", "fields": {"text": "Hold the phone steady while the picture comes alive", "fontSize": 36}}]},
   {"name": "Wrapped", "rect": {"position": [0, 400], "size": [300, 300]},
    "components": [{"type": "Text", "fields": {"text": "Hold the phone steady while the picture comes alive", "fontSize": 36, "wrap": true}}]}
  ]},
 {"name": "Target", "active": false, "children": [
   {"name": "Hud", "components": [{"type": "Canvas"}], "children": [
     {"name": "Cover", "rect": {"position": [400, 0], "size": [100, 60]}, "components": [{"type": "Button"}]}]}]}
]})";

// Runs the whole path on a temporary content folder: write the build and scene, read them back,
// check the layout and return the formatted report. Each test then searches that text, so it
// covers message wording and positions as well as the findings.
std::string check(const std::string& build, const std::string& scene) {
    probe::TempContent c;
    c.write("build.json", build);
    c.write("scenes/main.json", scene);
    // The component types are registered before check_layout gets the registry, so that names in
    // the scene such as "Button" and "Canvas" can be resolved.
    host::TypeRegistry registry;
    host::register_host_components(registry);
    scenefile::Diagnostics diags;
    const auto content = scenefile::read_content(c.dir(), diags);
    // read_content can return null, and the layout check is then skipped. The report is still made
    // from the diagnostics gathered so far.
    if (content) render::check_layout(*content, registry, diags);
    return scenefile::format_content_report(content.get(), c.dir(), diags);
}

// One scene holds a case for each warning next to a similar one that must stay quiet. Off is 100
// wide and centred at 400, so it spans 350 to 450 while a 720-wide screen ends at 360. Top touches
// the upper edge and is reported only for the second screen, the one with insets.
TEST(LayoutCheck, WarnsOfButtonsOffScreenInTheInsetsOrCoveredAndOfLabelsCutOff) {
    const std::string report = check(R"({"packageId": "p", "scenes": ["scenes/main.json"],
        "screens": [{"size": [720, 1280]}, {"size": [1080, 2340], "safeArea": [0, 110, 0, 60]}]})",
                                     kScene);
    // Inner sits in an inactive panel and is still reported, so the check also looks at panels as
    // they would appear when shown. The list of screens in brackets shows that equal findings on
    // several screens are merged into one warning.
    for (const char* part : {
             "scenes/main.json:5:6: warning: Canvas/Panel/Inner: /objects/0/children/0/children/0: "
             "the button is covered by Canvas/Under, drawn over it, which takes its taps where "
             "they overlap (on 720x1280, 1080x2340)",
             "scenes/main.json:6:4: warning: Canvas/Off: /objects/0/children/1: the button lies "
             "partly off the screen (on 720x1280, 1080x2340)",
             "scenes/main.json:7:4: warning: Canvas/Under: /objects/0/children/2: the button is "
             "covered by Canvas/Over",
             "warning: Canvas/Top: /objects/0/children/4: the button reaches into the screen's "
             "safe-area insets (notch or system bars); mark its rect \"safeArea\" (on 1080x2340)",
             "scenes/main.json:13:4: warning: Canvas/Long: /objects/0/children/6: the label \"Hold "
             "the phone steady while the picture comes alive\" is wider than its box and cut off",
         })
        EXPECT_NE(report.find(part), std::string::npos) << part << "\n---\n" << report;
    // A target's HUD is checked when its content shows, and covers nothing
    // while it is hidden.
    EXPECT_NE(report.find("warning: Target/Hud/Cover: /objects/1/children/0/children/0: the "
                          "button lies partly off the screen"),
              std::string::npos)
        << report;
    // The quiet counterparts: Over is the topmost of its pair, Safe has its rect marked, Wrapped
    // breaks the same long text over several lines, and Cover has the same rect as Off but belongs
    // to a hidden target.
    for (const char* clean :
         {"Canvas/Over:", "Canvas/Safe:", "Canvas/Wrapped:", "covered by Target/Hud/Cover"})
        EXPECT_EQ(report.find(clean), std::string::npos) << clean << "\n---\n" << report;
    // One warning per object and kind, whatever the number of screens.
    EXPECT_EQ(report.find("Canvas/Off:", report.find("Canvas/Off:") + 1), std::string::npos);
}

// Each entry is wrong in its own way, and each must be reported under its index, so one bad screen
// does not hide the next. In the second, the top and bottom insets add up to 60 + 50 = 110 on a
// screen 100 high, which leaves nothing. Position 2:22 is where the key "size" starts on the build
// file's second line.
TEST(LayoutCheck, BadScreensAreRefusedByName) {
    const std::string report = check(R"({"packageId": "p", "scenes": ["scenes/main.json"],
        "screens": [{"size": [0, 10]}, {"size": [100, 100], "safeArea": [60, 0, 50, 0]}, "x",
                    {"safeArea": [0, 0, 0, 0]}]})",
                                     R"({"objects": []})");
    for (const char* part : {
             "build.json:2:22: error: /screens/0/size: expected a size [w,h] of 1 to 16384 pixels",
             "error: /screens/1/safeArea: expected insets of 0 or more that leave some of the "
             "screen",
             "error: /screens/2: expected a screen",
             "error: /screens/3: expected a screen with \"size\" [w,h] in pixels, found none",
         })
        EXPECT_NE(report.find(part), std::string::npos) << part << "\n---\n" << report;
}

TEST(LayoutCheck, AHugeUiStopsEarlyAndSaysSo) {
    // Thousands of panels, each shown alone over all the others' buttons.
    std::string panels;
    // Trying each of the 4000 panels against the other 3999 would mean about 16 million pairs,
    // which is the work the check must cut short. The comma goes before each panel but the first,
    // to keep the JSON valid.
    for (int i = 0; i < 4000; ++i)
        panels += std::string(i > 0 ? "," : "") + R"({"name": "P)" + std::to_string(i) +
                  R"(", "active": false, "components": [{"type": "Button"}]})";
    const std::string report = check(
        R"({"packageId": "p", "scenes": ["scenes/main.json"]})",
        R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [)" +
            panels + "]}]}");
    // The early stop is reported on the scene as a whole, at 1:1 with the path "/", as it belongs
    // to no single object.
    EXPECT_NE(report.find("scenes/main.json:1:1: warning: /: the layout check stopped early"),
              std::string::npos)
        << report.substr(0, 2000);
}

}  // namespace
