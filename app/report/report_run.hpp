#pragma once
// A run as the report page shows it: frame spans per lane, marks per frame
// and the trace records of the frames that have marks. Built one trace line
// at a time, so a long run costs memory per change, never per frame.
//
// Span rule: a bar starts at the frame of its start and ends at the frame
// of its end, at least one frame wide. An object activated in frame 10 and
// deactivated in frame 25 is a bar over frames [10, 25); a routine started
// and ended in frame 40 is [40, 41). What is still open when the trace ends
// runs to its end. The activity changes of a frame in which a scene loads
// (frame 0, and each frame whose "scene" differs from the frame before) are
// that scene's setup, not changes: an object gets a lane only when its
// activity changes in another frame, and its bar then reaches back to when
// it became active. A scene switch in frame k closes every bar of the scene
// it leaves at k + 1. An object destroyed while active is deactivated in
// the frame it is destroyed in (its "destroyed" entry comes with a
// "deactivated" one), so its bar ends there like any other, marked as ended
// by destruction: one destroyed in frame 30 after running since frame 12 is
// [12, 30).

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "scenefile/json_text.hpp"

namespace app {

struct Span {
    std::uint64_t begin = 0, end = 0;  // frames [begin, end)
    // The frame its object was destroyed in, when that ended it.
    std::optional<std::uint64_t> destroyed;
};

struct Lane {
    std::string object;   // the object's path
    std::string routine;  // "Component.Routine" for a routine lane, empty for activity
    std::uint64_t first_change = 0;
    std::vector<Span> spans;
};

enum class MarkKind { Event, Log, Error, Link, Passed, Failed };
inline constexpr int kMarkKinds = 6;

// The page shows marks in rows: events, log, errors, links, expectations
// (passed and failed together).
inline constexpr std::size_t kMarkRows = 5;
std::size_t mark_row(MarkKind kind);

// Everything of one kind in one frame is one mark; its lines are its text.
// A row folded while the trace was read (see Run::mark_width) holds marks
// that stand for several frames: the first one's lines, `frames` frames in
// all from `frame` to `last`, failed when any of them failed.
struct Mark {
    std::uint64_t frame = 0;
    MarkKind kind = MarkKind::Event;
    std::vector<std::string> lines;
    std::uint64_t last = 0;
    std::uint64_t frames = 1;
};

// Past this many marks in one row, the page draws the marks of neighbouring
// frames as one (the first frame's, with the count), so a run that logs in
// every frame still makes rows of bounded size. While a trace is read, a
// row past twice as many is folded the same way, in buckets of frames whose
// width doubles, so reading a long run costs memory per bucket, not per
// frame.
inline constexpr std::size_t kMaxMarksPerRow = 2000;

struct SceneBand {
    int scene = -1;
    std::uint64_t begin = 0, end = 0;
};

// Where the clock's step changes: (frame, time) from which time goes on in
// equal steps to the next point, so the ruler needs no time per frame.
struct ClockPoint {
    std::uint64_t frame = 0;
    double time = 0.0;
    double step = 0.0;
};

// Past this many frames with marks, records are no longer embedded (the
// marks still are), so a run that logs every frame stays a page of bounded
// size: a record is a few hundred bytes.
inline constexpr std::size_t kMaxRecords = 5000;

// A target's found spans: from each "found NAME" event to the next "lost
// NAME" (a lost is a frame of its own: found in 10, lost in 25 is [10, 25)).
struct TargetSpans {
    std::string name;
    std::vector<Span> found;
    bool open = false;  // found and not lost yet, while the trace is read
};

struct Run {
    std::uint64_t first_frame = 0, end_frame = 0;  // frames [first, end)
    std::vector<TargetSpans> targets;              // in the order first found
    std::vector<ClockPoint> clock;
    std::vector<Lane> lanes;  // sorted by first change, then path
    std::vector<Mark> marks;  // by frame, then kind
    // Per row, the frames each of its marks gathers: 1, or a power of two
    // when the row was folded while reading; buckets start at first_frame.
    std::array<std::uint64_t, kMarkRows> mark_width = {1, 1, 1, 1, 1};
    std::vector<SceneBand> scenes;
    std::map<std::uint64_t, scenefile::Json> records;  // frame -> its trace line
    bool records_capped = false;
    std::size_t passed = 0, failed = 0;
    std::size_t errors = 0;  // error lines logged
    bool has_failure = false;
    std::uint64_t first_failure = 0;
    // Why the trace was cut short at a cap, as its last line says ("" when
    // it was not).
    std::string truncated;
};

// The time of `frame` on the run's clock (the unscaled time of its trace
// line, for frames between lines too).
double time_of(const Run& run, std::uint64_t frame);

// A frame in which nothing happened: no events, changes, log lines,
// routines, links, checks or values.
struct QuietFrame {
    std::uint64_t frame = 0;
    double time = 0.0;
    int scene = 0;
};

class RunBuilder {
public:
    // `line` is one trace line already checked for shape (see report_trace).
    void add(const scenefile::Json& line);
    // The same for a frame in which nothing happened, without its JSON.
    void add_quiet(const QuietFrame& frame);
    // A trace's closing line of a cut: `why` is its text.
    void add_truncation(std::string why) { run_.truncated = std::move(why); }
    Run finish();

private:
    struct OpenLane {
        std::size_t lane = 0;
        std::uint64_t since = 0;
        int open = 0;  // routines of one name may overlap: one bar while any runs
        std::uint64_t closed_in = UINT64_MAX;  // the frame its last bar was closed in
    };
    OpenLane& lane(const std::string& key, const std::string& object, const std::string& routine,
                   std::uint64_t frame);
    void open(OpenLane& l, std::uint64_t frame);
    void close(OpenLane& l, std::uint64_t frame);
    // An object's activity ends in `frame` (deactivated or destroyed).
    void end_activity(const std::string& path, std::uint64_t frame, bool scene_loads);
    void mark_destroyed(const std::string& path, std::uint64_t frame);
    void mark(std::uint64_t frame, MarkKind kind, std::string text);
    void fold_row(std::size_t row);
    void note_clock(std::uint64_t frame, double time);
    void note_target(const std::string& event, std::uint64_t frame);
    // The steps of add(), in its order. begin_frame() is true when the
    // frame loads a scene (the first frame's too).
    bool begin_frame(std::uint64_t frame, double time, int scene);
    void note_activity(const scenefile::Json& line, std::uint64_t frame, bool scene_loads);
    void note_routines(const scenefile::Json& line, std::uint64_t frame);
    void note_log(const scenefile::Json& line, std::uint64_t frame);
    void note_checks(const scenefile::Json& line, std::uint64_t frame);
    void note_failure(std::uint64_t frame, std::string text);

    Run run_;
    bool started_ = false;
    bool step_known_ = false;
    std::uint64_t last_frame_ = 0;
    double last_time_ = 0.0;
    std::unordered_map<std::string, OpenLane> lanes_;
    // Objects active since frame 0 without a lane yet: the frame they
    // became active, for when their first change makes them one.
    std::unordered_map<std::string, std::uint64_t> quiet_active_;
    std::array<std::vector<Mark>, kMarkRows> rows_;
    bool frame_marked_ = false;
};

}  // namespace app
