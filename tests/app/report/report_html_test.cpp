/*
 * Feeds trace lines through a RunBuilder into a Run, renders that to a single HTML string and
 * searches it for exact markup. Thumbnails, a video and stage times are optional extras, and
 * several tests also render without them to show that they leave nothing behind. Two tests go
 * through write_report instead, from a trace file to a page file on disk. The rest deals with
 * escaping of content text and with keeping the page small for runs of 100,000 frames.
 */
#include "app/report/report_html.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "app/report/report_escape.hpp"
#include "app/report/report_page.hpp"
#include "app/report/report_trace.hpp"
#include "scenefile/temp_content.hpp"
#include "support/report_traces.hpp"
#include "support/shell_command.hpp"

namespace {

using report_test::trace_line;

// A name that tries markup, attribute breaking, a script-block close and
// control characters, in every place content text lands.
const std::string kHostile =
    "<script>document.title='pwned'</script>\"'><img src=x onerror=alert(1)>\x01\x1b";

std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    // The search resumes one character after each hit, so overlapping matches would be counted as
    // well.
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

TEST(ReportPage, ContentTextStaysTextInMarkupAttributesAndTheJsonBlock) {
    app::RunBuilder b;
    scenefile::Json first = trace_line(0);
    b.add(first);
    scenefile::Json line = trace_line(3);
    line["activated"] = {"Canvas/" + kHostile};
    line["log"] = {kHostile};
    line["urls"] = {"https://example.com/?q=</script>"};
    line["events"] = {"click " + kHostile};
    b.add(line);
    // The hostile text is the report's title too, so it also passes through the page's own heading
    // markup.
    const std::string page = app::report_html(b.finish(), kHostile);

    // The page's own scripts only: two JSON blocks and the code.
    EXPECT_EQ(count(page, "<script"), 3u);
    EXPECT_EQ(count(page, "</script>"), 3u);
    // No thumbnails were given, so any image element could only have come from the hostile text.
    EXPECT_EQ(page.find("<img"), std::string::npos);
    EXPECT_NE(page.find("&lt;script&gt;document.title=&#39;pwned&#39;&lt;/script&gt;&quot;"),
              std::string::npos);
    // Control characters show as their pictures, in text and attributes alike.
    EXPECT_EQ(page.find('\x01'), std::string::npos);
    EXPECT_EQ(page.find('\x1b'), std::string::npos);
    // Each control character becomes the symbol at U+2400 plus its code: 0x01 gives U+2401 and
    // 0x1b gives U+241B.
    EXPECT_NE(page.find("\u2401\u241b"), std::string::npos);
    // In the JSON block: no '<' at all, the text still whole once parsed.
    const std::size_t open = page.find("<script type=\"application/json\" id=\"records\">");
    ASSERT_NE(open, std::string::npos);
    // The block runs from the end of its opening tag to the next closing script tag. A closing tag
    // left raw in the content would cut it short there, and the parse below would fail.
    const std::size_t from = page.find('>', open) + 1;
    const std::string block = page.substr(from, page.find("</script>", from) - from);
    EXPECT_EQ(block.find('<'), std::string::npos);
    const scenefile::Json records = scenefile::Json::parse(block);
    // Records are keyed by frame number as a string. The log text comes back with its markup and
    // control characters intact, since here they are escaped for JSON rather than replaced.
    EXPECT_EQ(records.at("3").at("log").at(0).get<std::string>(), kHostile);
}

TEST(ReportPage, ThumbnailsSitAtTheMarksOfTheirFramesAndNothingButDataImagesMayLoad) {
    app::RunBuilder b;
    b.add(trace_line(0));
    b.add(trace_line(3, R"({"events": ["click Canvas/Open"], "log": ["opened"]})"));
    b.add(trace_line(5, R"({"expectations": [{"line": 4, "expect": "active A", "passed": false,
                            "saw": "inactive"}]})"));
    b.add(trace_line(7, R"({"log": ["later"]})"));
    const app::Run run = b.finish();
    // Frames 3 and 5 get a picture; frame 7 has a log mark but none, to show the difference.
    const app::Thumbnails thumbnails = {{3, "data:image/jpeg;base64,AAAA"},
                                        {5, "data:image/jpeg;base64,BBBB"}};
    const std::string page = app::report_html(run, "t", thumbnails);
    EXPECT_EQ(count(page, "<img class=\"thumb\""), 2u);
    EXPECT_NE(page.find("<img class=\"thumb\" data-frame=\"3\" alt=\"frame 3\" "
                        "src=\"data:image/jpeg;base64,AAAA\">"),
              std::string::npos);
    // Every mark of a pictured frame names its picture, whatever its kind.
    EXPECT_NE(page.find("class=\"mark event\" data-frame=\"3\" data-thumb=\"3\""),
              std::string::npos);
    EXPECT_NE(page.find("class=\"mark log\" data-frame=\"3\" data-thumb=\"3\""), std::string::npos);
    EXPECT_NE(page.find("class=\"mark fail\" data-frame=\"5\" data-thumb=\"5\""),
              std::string::npos);
    // In this markup x1 follows data-frame directly, so the match proves that the mark of frame 7
    // carries no data-thumb attribute.
    EXPECT_NE(page.find("class=\"mark log\" data-frame=\"7\" x1"), std::string::npos);
    EXPECT_NE(page.find("<img id=\"record-thumb\""), std::string::npos);
    const std::string policy =
        "content=\"default-src 'none'; style-src 'unsafe-inline'; script-src 'unsafe-inline'; "
        "img-src data:\">";
    EXPECT_NE(page.find(policy), std::string::npos);
    // Without pictures the page has no image element at all.
    const std::string plain = app::report_html(run, "t");
    EXPECT_EQ(plain.find("<img"), std::string::npos);
    EXPECT_EQ(plain.find(" data-thumb=\""), std::string::npos);
    EXPECT_NE(plain.find(policy), std::string::npos);
}

TEST(ReportPage, MarksDrawnAsOneTakeThePictureOfAnyOfTheirFrames) {
    app::RunBuilder b;
    for (std::uint64_t f = 0; f < 100'000; ++f) {
        scenefile::Json line = trace_line(f);
        line["log"] = {"tick " + std::to_string(f)};
        b.add(line);
    }
    const std::string page =
        app::report_html(b.finish(), "ticks", {{10, "data:image/jpeg;base64,AAAA"}});
    // Frames 0-63 are one mark (see the next test); its picture is frame 10's.
    EXPECT_NE(page.find("class=\"mark log\" data-frame=\"0\" data-thumb=\"10\""),
              std::string::npos);
    // Only the mark covering frame 10 names a picture; the others drawn for the remaining frames
    // have none.
    EXPECT_EQ(count(page, "data-thumb="), 1u);
}

TEST(ReportPage, ADestroyedObjectsBarEndsWithAMarkOfItsOwn) {
    // Doomed is deactivated and destroyed in frame 30, so its bar covers 12 to 29 and the
    // destruction mark stands at 30. Other is only deactivated, which must not draw such a mark;
    // hence the count of one.
    app::RunBuilder b;
    b.add(trace_line(0));
    b.add(trace_line(12, R"({"activated": ["Doomed"]})"));
    b.add(trace_line(30, R"({"deactivated": ["Doomed"], "destroyed": ["Doomed"]})"));
    b.add(trace_line(35, R"({"activated": ["Other"]})"));
    b.add(trace_line(40, R"({"deactivated": ["Other"]})"));
    const std::string page = app::report_html(b.finish(), "t");
    EXPECT_NE(page.find("<title>Doomed: frames 12\u201329, destroyed in frame 30</title>"),
              std::string::npos);
    EXPECT_NE(page.find("<line class=\"destroyed\" data-frame=\"30\" x1=\"30\" x2=\"30\" "
                        "y1=\"0\" y2=\"1\"><title>Doomed destroyed in frame 30</title></line>"),
              std::string::npos);
    EXPECT_EQ(count(page, "<line class=\"destroyed\""), 1u);
}

TEST(ReportPage, EscapingCoversEveryCharacterThatHtmlTreatsSpecially) {
    // clang-format off
    struct Case { const char* in; const char* out; };
    // DEL is the exception to the U+2400 plus code pattern and has its own symbol, U+2421. Text in
    // other scripts passes through unchanged, so its multi-byte characters must not be taken for
    // control characters.
    const Case cases[] = {
        {.in = "a&b",     .out = "a&amp;b"},
        {.in = "<>",      .out = "&lt;&gt;"},
        {.in = "\"'",     .out = "&quot;&#39;"},
        {.in = "\x7f",    .out = "\u2421"},
        {.in = "Переместил", .out = "Переместил"},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(app::html_text(c.in), c.out) << c.in;
    // The explicit length is needed: built from a plain C string, the view would end at the NUL
    // and be empty.
    EXPECT_EQ(app::html_text(std::string_view("\0", 1)), "\u2400");
    EXPECT_EQ(app::json_for_script(scenefile::Json("</script><!--&")),
              "\"\\u003c/script\\u003e\\u003c!--\\u0026\"");
}

// At 60 fps: Target_A found in frame 60, lost in 120, found again in 300 and
// never lost; the run switches scene in frame 30, logs an error in frame 90
// and fails an expectation in frame 150.
app::Run glance_run() {
    app::RunBuilder b;
    b.add(trace_line(0));
    b.add(trace_line(30, "{}", 1));
    b.add(trace_line(60, R"({"events":["found Target_A"],"activated":["Target_A/Content"]})", 1));
    // The errors array holds indices into the same line's log, so 0 marks "error: Canvas boom" as
    // the error the summary lists.
    b.add(trace_line(90, R"({"log":["error: Canvas boom"],"errors":[0],
                             "activated":["Canvas/Panel"]})",
                     1));
    // Two events in one frame share one mark, labelled with the first and the number of others:
    // "lost Target_A +1". Target_B is never found, so its name may first appear on the page only
    // inside "lost Target_B", five characters in.
    b.add(trace_line(120, R"({"events":["lost Target_A","lost Target_B"],
                              "deactivated":["Target_A/Content"]})",
                     1));
    b.add(trace_line(150, R"({"expectations":[{"line":7,"expect":"active X","passed":false,
                                               "saw":"inactive"}]})",
                     1));
    b.add(trace_line(300, R"({"events":["click Canvas/Menu/Settings"]})", 1));
    b.add(trace_line(301, R"({"events":["found Target_A"]})", 1));
    // This last line sets where the run ends, so a target still found then has its span closed at
    // frame 359.
    b.add(trace_line(359, "{}", 1));
    return b.finish();
}

TEST(ReportPage, ItsSummaryGivesTargetsScenesErrorsAndFailuresLinkedToTheirFrames) {
    // Seconds are frames divided by 60: frame 90 is 1.50 s and frame 150 is 2.50 s. A found span
    // stops at the frame before the loss, so found in 60 and lost in 120 reads 60 to 119. The
    // frame that switches scenes still counts to the old one: scene 0 covers 0 to 30 and scene 1
    // starts at 31.
    const std::string page = app::report_html(glance_run(), "t");
    // clang-format off
    for (const char* part : {
             "<b>Targets</b> <span class=\"target\">Target_A</span> found "
             "<span class=\"goto\" data-frame=\"60\" title=\"frames 60\u2013119\">1.0\u20132.0 s</span>, "
             "<span class=\"goto\" data-frame=\"301\" title=\"frames 301\u2013359\">5.0\u20136.0 s</span></li>",
             "<b>Scenes</b> scene 0 <span class=\"goto\" data-frame=\"0\" title=\"frames 0\u201330\">0.0\u20130.5 s</span>"
             " \u00b7 scene 1 <span class=\"goto\" data-frame=\"31\"",
             "<li class=\"bad\"><b>Errors</b> <br><span class=\"goto\" data-frame=\"90\">frame 90 (1.50 s)</span> "
             "error: Canvas boom</li>",
             "<li class=\"bad\"><b>Failed expectations</b> <br><span class=\"goto\" data-frame=\"150\">frame 150 "
             "(2.50 s)</span> line 7: expected active X, saw inactive</li>",
             // Marks are labelled, paths by their last name.
             "data-label=\"click Settings\"", "data-label=\"lost Target_A +1\"",
             "data-label=\"line 7 failed\"",
         })
        EXPECT_NE(page.find(part), std::string::npos) << part;
    // clang-format on
    // A target lost without being found is not a target of the run.
    EXPECT_EQ(page.find("Target_B"), page.find("lost Target_B") + 5);
    // The target's row and its subtree come before every other lane.
    const std::size_t row = page.find(">Target_A found</span>"),
                      lanes = page.find("title=\"Target_A\">Target_A</span>");
    // A search that finds nothing returns npos, the largest value, so a missing Target_A lane also
    // fails the last comparison.
    EXPECT_NE(row, std::string::npos);
    EXPECT_LT(row, lanes);
    EXPECT_LT(lanes, page.find("title=\"Canvas\">Canvas</span>"));
}

TEST(ReportPage, AVideoIsEmbeddedByItsPathBesideThePageAndOnlyItMayLoad) {
    probe::TempContent t;
    // The page lies one folder below the video, so the source has to climb with "../". The file
    // name has a space and a "#" on purpose: they must be written as %20 and %23, as a raw "#"
    // would start a URL fragment and cut the name off.
    const auto trace = t.outside() / "t.jsonl", page = t.outside() / "run" / "p.html";
    std::ofstream(trace) << trace_line(0).dump() << '\n';
    std::filesystem::create_directories(page.parent_path());
    std::string problem;
    ASSERT_TRUE(app::write_report(trace, page, "t", problem, {}, t.outside() / "my clip#1.mp4"))
        << problem;
    const std::string html = testing_support::slurp(page);
    // The policy gains a media source only when there is a video, and the image rule stays as it
    // was.
    EXPECT_NE(html.find("img-src data:; media-src 'self'\">"), std::string::npos);
    EXPECT_NE(html.find("<video id=\"video\" controls preload=\"metadata\" "
                        "src=\"../my%20clip%231.mp4\"></video>"),
              std::string::npos);
    // Without a video, nothing but data: images may load.
    EXPECT_EQ(app::report_html(glance_run(), "t").find("media-src"), std::string::npos);
}

TEST(ReportPage, ARunThatMeasuredItsStagesShowsThemInProportionAndAPlainTraceShowsNone) {
    // Widths are shares of the stages' sum without the negative one: 1 + 5 + 2.5 + 1.5 = 10, so
    // track takes 5 / 10 = 50.00 %. Counting the -0.001 would give 5 / 9.999, which rounds to
    // 50.01 %. The stage named "<render>" checks that stage names are escaped as well.
    const app::StageTime stages[] = {
        {"decode", 1.0}, {"track", 5.0}, {"run", -0.001}, {"<render>", 2.5}, {"encode", 1.5}};
    const std::string page = app::report_html(glance_run(), "t", {}, {}, stages);
    // clang-format off
    for (const char* part : {
             // Each stage's width is its share of the sum; a clock-rounded
             // negative remainder is drawn as nothing.
             "<span class=\"st0\" style=\"width:10.00%\" title=\"decode 1.00 s, 10 %\"></span>"
             "<span class=\"st1\" style=\"width:50.00%\" title=\"track 5.00 s, 50 %\"></span>"
             "<span class=\"st2\" style=\"width:0.00%\"",
             "</span> 10.00 s: <span class=\"stage\"><i class=\"st0\"></i>decode 1.00 s</span>",
             "<i class=\"st2\"></i>run -0.00 s</span>",
             "<i class=\"st3\"></i>&lt;render&gt; 2.50 s</span>",
             "<i class=\"st4\"></i>encode 1.50 s</span></li>",
         })
        EXPECT_NE(page.find(part), std::string::npos) << part;
    // clang-format on
    EXPECT_EQ(app::report_html(glance_run(), "t").find("Time by stage"), std::string::npos);
}

TEST(ReportPage, ATruncatedTraceIsSaidOnTop) {
    app::RunBuilder b;
    b.add(trace_line(0));
    // The page puts its own words before this message and a full stop after it, so the text is
    // passed without one.
    b.add_truncation("the trace passed its cap of 300 bytes in frame 2; the trace ends before it");
    EXPECT_NE(app::report_html(b.finish(), "t")
                  .find("<p class=\"note bad\">The trace was cut short: the trace passed its cap "
                        "of 300 bytes in frame 2; the trace ends before it."),
              std::string::npos);
}

TEST(ReportPage, ALongRunOfAThousandLanesStaysUnderTenMegabytes) {
    probe::TempContent t;
    const auto trace = t.outside() / "large.jsonl", page = t.outside() / "large.html";
    report_test::write_large_trace(trace, 100'000, 1000);
    std::string problem;
    ASSERT_TRUE(app::write_report(trace, page, "large", problem)) << problem;
    const auto bytes = std::filesystem::file_size(page);
    EXPECT_LT(bytes, 10u * 1000 * 1000);
    // write_report gives back only success or a problem, so the trace is read a second time to
    // look at the lanes behind the page.
    const app::TraceRead read = app::read_trace_for_report(trace);
    // The result holds a run only if reading succeeded; stopping here keeps the lines below from
    // dereferencing an empty one.
    ASSERT_TRUE(read.run);
    // 1000 activity lanes and 100 routine lanes, five bars each: spans, not frames.
    EXPECT_EQ(read.run->lanes.size(), 1100u);
    for (const app::Lane& l : read.run->lanes)
        EXPECT_EQ(l.spans.size(), 5u) << l.object << " " << l.routine;
}

TEST(ReportPage, ARunThatLogsEveryFrameKeepsItsMarkRowsBounded) {
    app::RunBuilder b;
    constexpr std::uint64_t kFrames = 100'000;
    for (std::uint64_t f = 0; f < kFrames; ++f) {
        scenefile::Json line = trace_line(f);
        line["log"] = {"tick " + std::to_string(f)};
        b.add(line);
    }
    // The width goes 1, 4, 16, 64. Frame 4000 brings the 4001st mark; at width 2 there would still
    // be 2001, one too many, so it doubles again to 4, leaving 1001. The same happens at frames
    // 16,000 and 64,000. At width 64, 100,000 frames need 1562.5 marks, rounded up to 1563.
    const app::Run run = b.finish();
    // Folded while read (past 4000 marks the width doubles until at most
    // 2000 are left): 1563 marks of 64 frames, so memory stays bounded too.
    EXPECT_EQ(run.marks.size(), 1563u);
    EXPECT_EQ(run.mark_width[app::mark_row(app::MarkKind::Log)], 64u);
    EXPECT_TRUE(run.records_capped);
    const std::string page = app::report_html(run, "ticks");
    EXPECT_LE(count(page, "<line class=\"mark log\""), app::kMaxMarksPerRow);
    EXPECT_NE(page.find("frame 0 and 63 more frames up to 63\ntick 0"), std::string::npos);
    // The last mark starts at 1562 * 64 = 99968 and is only half full: 32 frames, the first and 31
    // more.
    EXPECT_NE(page.find("frame 99968 and 31 more frames up to 99999\ntick 99968"),
              std::string::npos);
    EXPECT_LT(page.size(), 10u * 1000 * 1000);
}

}  // namespace
