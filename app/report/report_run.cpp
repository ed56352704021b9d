/*
 * Gathers trace lines, one frame at a time, into the run that the report draws: scenes, clock,
 * activity and routine lanes, target spans, marks, check counts and records. Lines must arrive in
 * rising frame order, since the clock, the marks and the spans all build on the last frame seen.
 * Each line first settles the clock and the scene, then activity, routines, events, log, links and
 * checks. Lanes stay open across frames until something closes them, and finish() closes the rest,
 * so it must be called last and once. Long rows of marks are folded while reading, which bounds
 * their memory.
 */
#include "app/report/report_run.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

namespace app {

namespace {

// Steps that differ by less than this are one step (times are doubles).
constexpr double kStepTolerance = 1e-9;

// Keys a routine's lane. The part after '#' sets it apart from the object's activity lane, which
// sits in the same map under the plain path.
std::string routine_key(const scenefile::Json& r) {
    return r.at("object").get<std::string>() + '#' + r.at("component").get<std::string>() + '.' +
           r.at("name").get<std::string>();
}

// Mark `b`, later in the run, gathered into `a`.
void fold(Mark& a, const Mark& b) {
    // A failure must stay visible, so it wins over the kind already there. The first mark's frame
    // and lines are kept as they are.
    if (b.kind == MarkKind::Failed) a.kind = MarkKind::Failed;
    // A frame that both marks share counts once, as when a passed and a failed check of one frame
    // are joined.
    a.frames += b.frames - (b.frame == a.last ? 1 : 0);
    a.last = std::max(a.last, b.last);
}

}  // namespace

// The row index must match the labels in the report page. Passed and failed checks share a row.
std::size_t mark_row(MarkKind kind) {
    switch (kind) {
        case MarkKind::Event:
            return 0;
        case MarkKind::Log:
            return 1;
        case MarkKind::Error:
            return 2;
        case MarkKind::Link:
            return 3;
        case MarkKind::Passed:
        case MarkKind::Failed:
            return 4;
    }
    return 0;
}

double time_of(const Run& run, std::uint64_t frame) {
    // Finds the first clock point after the frame; the one before it is then in force.
    const auto after =
        std::upper_bound(run.clock.begin(), run.clock.end(), frame,
                         [](std::uint64_t f, const ClockPoint& p) { return f < p.frame; });
    // A frame before the first point takes that point's time, and an empty clock gives 0.
    if (after == run.clock.begin()) return run.clock.empty() ? 0.0 : run.clock.front().time;
    const ClockPoint& p = *std::prev(after);
    // From a point at frame 10, time 0.2 and step 0.02, frame 15 comes out as 0.2 + 5 * 0.02 =
    // 0.3.
    return p.time + static_cast<double>(frame - p.frame) * p.step;
}

// Reads "found NAME" and "lost NAME" events into spans per target; other events are ignored.
// Targets are kept in the order in which they are first found.
void RunBuilder::note_target(const std::string& event, std::uint64_t frame) {
    const bool found = event.starts_with("found ");
    if (!found && !event.starts_with("lost ")) return;
    const std::string name = event.substr(found ? 6 : 5);
    auto it = std::find_if(run_.targets.begin(), run_.targets.end(),
                           [&](const TargetSpans& t) { return t.name == name; });
    if (it == run_.targets.end()) {
        if (!found) return;  // the first status of a target not in view
        run_.targets.push_back({name, {}, false});
        it = std::prev(run_.targets.end());
    }
    // The end is provisional until the target is lost or the run finishes. A second "found" while
    // open changes nothing.
    if (found && !it->open) it->found.push_back({frame, frame + 1, std::nullopt});
    // The frame of the loss is not part of the span: found in 8 and lost in 12 covers 8 to 11.
    // Found and lost both in 8 still gives one frame, ending at 9.
    if (!found && it->open) it->found.back().end = std::max(frame, it->found.back().begin + 1);
    it->open = found;
}

// Finds the lane for a key or makes it, with `frame` as its first change. It keeps an index, not a
// pointer, because run_.lanes may move its elements as it grows.
RunBuilder::OpenLane& RunBuilder::lane(const std::string& key, const std::string& object,
                                       const std::string& routine, std::uint64_t frame) {
    auto [it, added] = lanes_.try_emplace(key);
    if (added) {
        it->second.lane = run_.lanes.size();
        run_.lanes.push_back(Lane{object, routine, frame, {}});
    }
    return it->second;
}

// Counts openings, so two routines with the same key that overlap share one bar, starting at the
// first.
void RunBuilder::open(OpenLane& l, std::uint64_t frame) {
    if (l.open++ == 0) l.since = frame;
}

// Writes the bar when the last opening ends, and does nothing on a lane that is not open. A bar
// opened and closed in one frame is still one frame long.
void RunBuilder::close(OpenLane& l, std::uint64_t frame) {
    if (l.open == 0) return;
    if (--l.open > 0) return;
    run_.lanes[l.lane].spans.push_back({l.since, std::max(frame, l.since + 1), std::nullopt});
    // Lets mark_destroyed tell whether the lane's latest bar ended in its own frame.
    l.closed_in = frame;
}

// Ends an object's bar. An object active since its scene loaded may have no lane yet and wait in
// quiet_active_; its lane is made here, at its first change. If the change is the scene's own
// switch, the entry is dropped and no lane is made.
void RunBuilder::end_activity(const std::string& path, std::uint64_t frame, bool scene_loads) {
    if (auto it = lanes_.find(path); it != lanes_.end()) {
        close(it->second, frame);
        return;
    }
    const auto quiet = quiet_active_.find(path);
    if (scene_loads || quiet == quiet_active_.end()) {
        if (quiet != quiet_active_.end()) quiet_active_.erase(quiet);
        return;
    }
    OpenLane& l = lane(path, path, {}, frame);
    // The bar reaches back to the frame in which the object was first seen active, although the
    // lane's first change is the current frame.
    open(l, quiet->second);
    close(l, frame);
    quiet_active_.erase(quiet);
}

void RunBuilder::mark_destroyed(const std::string& path, std::uint64_t frame) {
    // A trace written by hand may list it as destroyed only.
    end_activity(path, frame, false);
    // The mark belongs to a bar that ended in this very frame, whether just now or by an earlier
    // deactivation in the same line. An object deactivated in frame 5 and destroyed in 9 gets
    // none, because its bar had ended before.
    const auto it = lanes_.find(path);
    if (it == lanes_.end() || it->second.open > 0 || it->second.closed_in != frame) return;
    run_.lanes[it->second.lane].spans.back().destroyed = frame;
}

// Adds a text to the row of its kind. In an unfolded row, texts of one frame and kind become lines
// of one mark; in a folded row, a mark in the same bucket as the last is merged into it.
void RunBuilder::mark(std::uint64_t frame, MarkKind kind, std::string text) {
    frame_marked_ = true;
    const std::size_t r = mark_row(kind);
    std::vector<Mark>& row = rows_[r];
    const std::uint64_t width = run_.mark_width[r];
    // Lines come in frame order, so a frame's marks are the row's last.
    if (width == 1) {
        // Looks back through all marks of the frame, not just the last, because one row can hold
        // passed and failed checks side by side.
        for (auto it = row.rbegin(); it != row.rend() && it->frame == frame; ++it) {
            if (it->kind == kind) {
                it->lines.push_back(std::move(text));
                return;
            }
        }
    } else if (!row.empty() && (row.back().frame - run_.first_frame) / width ==
                                   (frame - run_.first_frame) / width) {
        fold(row.back(), Mark{frame, kind, {}, frame, 1});  // only the first frame's text is kept
        return;
    }
    row.push_back(Mark{frame, kind, {std::move(text)}, frame, 1});
    // Folding waits for twice the cap and then shrinks the row to the cap or less, so many marks
    // are added between two folds.
    if (row.size() > 2 * kMaxMarksPerRow) fold_row(r);
}

// Doubles the bucket width until the row fits the cap, merging neighbours that fall in the same
// bucket. Going from width 1 to 2 with first frame 0, marks at frames 6 and 7 both land in bucket
// 3 and become one.
void RunBuilder::fold_row(std::size_t r) {
    std::vector<Mark>& row = rows_[r];
    std::uint64_t& width = run_.mark_width[r];
    while (row.size() > kMaxMarksPerRow) {
        width *= 2;
        std::size_t kept = 0;
        for (Mark& m : row) {
            if (kept > 0 && (row[kept - 1].frame - run_.first_frame) / width ==
                                (m.frame - run_.first_frame) / width)
                fold(row[kept - 1], m);
            else if (&row[kept] == &m)
                ++kept;
            else
                row[kept++] = std::move(m);
        }
        row.resize(kept);
    }
}

// Stores time as straight pieces, adding a point only where the step changes. After frames 0 to 2
// in steps of 0.02, frame 3 at time 0.14 adds the point (2, 0.04, 0.1), from which time_of gives
// 0.14 for frame 3.
void RunBuilder::note_clock(std::uint64_t frame, double time) {
    if (!started_) {
        // One frame alone has no step yet; the next frame fills it in.
        run_.clock.push_back({frame, time, 0.0});
        return;
    }
    // Relies on the frame number having risen; a repeated one would divide by zero.
    const double step = (time - last_time_) / static_cast<double>(frame - last_frame_);
    ClockPoint& last = run_.clock.back();
    if (!step_known_) {
        last.step = step;
        step_known_ = true;
    } else if (std::abs(step - last.step) > kStepTolerance || frame != last_frame_ + 1) {
        // A lengthened frame, or a gap in the frame numbers: time goes on
        // from the frame before in the new step.
        run_.clock.push_back({last_frame_, last_time_, step});
    }
}

// Takes in one full trace line. begin_frame must come first, because it ends the old scene's bars
// and resets frame_marked_ before the notes below can set it. Fields read with at() are required
// and throw when missing.
void RunBuilder::add(const scenefile::Json& line) {
    const auto frame = line.at("frame").get<std::uint64_t>();
    const bool scene_loads =
        begin_frame(frame, line.at("time").get<double>(), line.at("scene").get<int>());
    note_activity(line, frame, scene_loads);
    note_routines(line, frame);
    for (const auto& e : line.at("events")) {
        note_target(e.get_ref<const std::string&>(), frame);
        mark(frame, MarkKind::Event, e.get<std::string>());
    }
    note_log(line, frame);
    for (const auto& u : line.at("urls"))
        mark(frame, MarkKind::Link, "open " + u.get<std::string>());
    note_checks(line, frame);
    // The whole line is kept only for frames that got a mark, up to a cap; beyond it, the flag
    // records that some were left out.
    if (frame_marked_) {
        if (run_.records.size() < kMaxRecords) {
            run_.records.emplace(frame, line);
        } else {
            run_.records_capped = true;
        }
    }
}

// Updates the clock and the scene, and returns true if this frame loads one, the run's first frame
// included.
bool RunBuilder::begin_frame(std::uint64_t frame, double time, int scene) {
    // Must run before the members below change, as it compares the new frame with the last one.
    note_clock(frame, time);
    const bool scene_loads = !started_ || run_.scenes.back().scene != scene;
    if (!started_) run_.first_frame = frame;
    started_ = true;
    last_frame_ = frame;
    last_time_ = time;
    frame_marked_ = false;
    if (!scene_loads) return false;
    if (!run_.scenes.empty()) {
        // The frame of a switch still belongs to the old scene: a switch in frame 50 ends the old
        // band at 51, where the new one begins.
        run_.scenes.back().end = frame + 1;
        for (auto& [key, l] : lanes_) {
            if (l.open == 0) continue;
            // Brings the count down to one, so a single close ends the bar however many openings
            // overlap.
            l.open = 1;
            close(l, frame + 1);
        }
        quiet_active_.clear();
        // Comes after frame_marked_ was cleared, so the frame of a switch counts as marked and its
        // record is kept. The first scene gets no such mark.
        mark(frame, MarkKind::Event, "scene " + std::to_string(scene) + " loads");
    }
    // The end stays 0 until the next switch or finish() sets it.
    run_.scenes.push_back({scene, run_.scenes.empty() ? frame : frame + 1, 0});
    return true;
}

void RunBuilder::note_activity(const scenefile::Json& line, std::uint64_t frame, bool scene_loads) {
    // Activations first: an object switched on and off in one frame is a
    // one-frame bar (the trace does not keep their order within a frame).
    for (const auto& a : line.at("activated")) {
        const std::string& path = a.get_ref<const std::string&>();
        // An object with a lane gets a new bar. The check for an open count of 0 makes repeated
        // activations count once, so one deactivation is enough to end the bar.
        if (auto it = lanes_.find(path); it != lanes_.end()) {
            // The new scene's object of that path runs from the next frame.
            if (it->second.open == 0)
                open(it->second, scene_loads && frame > run_.first_frame ? frame + 1 : frame);
        } else if (scene_loads) {
            // Objects active from a scene's start wait here without a lane, so those that never
            // change add no row to the report.
            quiet_active_.try_emplace(path, frame);
        } else {
            open(lane(path, path, {}, frame), frame);
        }
    }
    for (const auto& d : line.at("deactivated"))
        end_activity(d.get_ref<const std::string&>(), frame, scene_loads);
    const auto destroyed = line.find("destroyed");
    // The list is optional in a trace line.
    if (destroyed == line.end()) return;
    for (const auto& d : *destroyed) {
        const std::string& path = d.get_ref<const std::string&>();
        // In the frame of a switch, the switch ends the old scene's bars.
        if (scene_loads)
            end_activity(path, frame, true);
        else
            mark_destroyed(path, frame);
    }
}

// Opens and closes bars by routine key. Unlike activations, each start is counted, and the end of
// a routine that has no lane is ignored.
void RunBuilder::note_routines(const scenefile::Json& line, std::uint64_t frame) {
    for (const auto& r : line.at("routines_started")) {
        const std::string name =
            r.at("component").get<std::string>() + '.' + r.at("name").get<std::string>();
        open(lane(routine_key(r), r.at("object").get<std::string>(), name, frame), frame);
    }
    for (const auto& r : line.at("routines_ended"))
        if (auto it = lanes_.find(routine_key(r)); it != lanes_.end()) close(it->second, frame);
}

// Splits log lines into errors and plain entries. Where the line has an `errors` list, its indices
// decide, and those past the end of the log are skipped.
void RunBuilder::note_log(const scenefile::Json& line, std::uint64_t frame) {
    const auto& log = line.at("log");
    std::vector<bool> is_error(log.size(), false);
    if (const auto errors = line.find("errors"); errors != line.end()) {
        for (const auto& i : *errors)
            if (i.get<std::size_t>() < log.size()) is_error[i.get<std::size_t>()] = true;
    } else {
        // Traces written before errors were listed: the host's own prefix.
        for (std::size_t i = 0; i < log.size(); ++i)
            is_error[i] = log[i].get_ref<const std::string&>().starts_with("error:");
    }
    for (std::size_t i = 0; i < log.size(); ++i) {
        if (is_error[i]) ++run_.errors;
        mark(frame, is_error[i] ? MarkKind::Error : MarkKind::Log, log[i].get<std::string>());
    }
}

void RunBuilder::note_failure(std::uint64_t frame, std::string text) {
    ++run_.failed;
    // Frames arrive in order, so the first failure noted is the earliest. The flag is needed
    // because frame 0 can fail too.
    if (!run_.has_failure) {
        run_.has_failure = true;
        run_.first_failure = frame;
    }
    mark(frame, MarkKind::Failed, std::move(text));
}

void RunBuilder::note_checks(const scenefile::Json& line, std::uint64_t frame) {
    if (const auto checks = line.find("expectations"); checks != line.end()) {
        for (const auto& c : *checks) {
            const std::string where = "line " + std::to_string(c.at("line").get<int>()) + ": ";
            if (c.at("passed").get<bool>()) {
                ++run_.passed;
                mark(frame, MarkKind::Passed,
                     where + "expect " + c.at("expect").get<std::string>());
            } else {
                note_failure(frame, where + "expected " + c.at("expect").get<std::string>() +
                                        ", saw " + c.at("saw").get<std::string>());
            }
        }
    }
    // Refused script lines count as failures alongside failed expectations.
    if (const auto refused = line.find("refused"); refused != line.end()) {
        for (const auto& r : *refused)
            note_failure(frame, "line " + std::to_string(r.at("line").get<int>()) + ": " +
                                    r.at("text").get<std::string>());
    }
}

// A shortcut for frames with nothing to note: only the clock and the last frame move on, while
// open bars run through untouched.
void RunBuilder::add_quiet(const QuietFrame& q) {
    // A scene that changes needs the full treatment; the line is rebuilt.
    if (!started_ || run_.scenes.back().scene != q.scene) {
        add(scenefile::Json{{"frame", q.frame},
                            {"time", q.time},
                            {"events", scenefile::Json::array()},
                            {"activated", scenefile::Json::array()},
                            {"deactivated", scenefile::Json::array()},
                            {"log", scenefile::Json::array()},
                            {"routines_started", scenefile::Json::array()},
                            {"routines_ended", scenefile::Json::array()},
                            {"urls", scenefile::Json::array()},
                            {"scene", q.scene}});
        return;
    }
    note_clock(q.frame, q.time);
    last_frame_ = q.frame;
    last_time_ = q.time;
}

// Closes whatever is still open, sorts, and hands the run over by move, which leaves the builder
// spent.
Run RunBuilder::finish() {
    // One past the last frame, or 0 for a run without frames.
    run_.end_frame = started_ ? last_frame_ + 1 : 0;
    for (auto& [key, l] : lanes_) {
        if (l.open == 0) continue;
        l.open = 1;
        close(l, run_.end_frame);
    }
    if (!run_.scenes.empty()) run_.scenes.back().end = run_.end_frame;
    // Clears the open flag while testing it; an open target always has a last span to end.
    for (TargetSpans& t : run_.targets)
        if (std::exchange(t.open, false)) t.found.back().end = run_.end_frame;
    for (Lane& l : run_.lanes)
        std::sort(l.spans.begin(), l.spans.end(),
                  [](const Span& a, const Span& b) { return a.begin < b.begin; });
    // Must follow the closing above: open lanes refer to run_.lanes by index, and sorting makes
    // those indices wrong.
    std::stable_sort(run_.lanes.begin(), run_.lanes.end(), [](const Lane& a, const Lane& b) {
        if (a.first_change != b.first_change) return a.first_change < b.first_change;
        if (a.object != b.object) return a.object < b.object;
        return a.routine < b.routine;
    });
    for (std::vector<Mark>& row : rows_)
        std::move(row.begin(), row.end(), std::back_inserter(run_.marks));
    // The rows were joined one after another; this puts the marks into one sequence by frame,
    // which the report's grouping needs.
    std::sort(run_.marks.begin(), run_.marks.end(), [](const Mark& a, const Mark& b) {
        return a.frame != b.frame ? a.frame < b.frame : a.kind < b.kind;
    });
    return std::move(run_);
}

}  // namespace app
