/*
 * Drives a runtime frame by frame and applies a script's commands at three points: before a step,
 * when the runtime asks for input, and at the frame's end. The constructor sorts command indices
 * into one queue per phase, and each point takes what is due from its queue into the shared due_
 * buffer. The callbacks it installs capture `this` and are taken off by the destructor, so the
 * runtime must outlive the player, as must the script, which is held by reference. Counts gather
 * in result_ and state_, while listeners are reached through record during the run and through
 * tell at any time.
 */
#include "app/session/session_player.hpp"

#include <algorithm>
#include <cmath>

#include "host/object.hpp"

namespace app {

namespace {

// Absorbs rounding in k * (1.0 / fps). At 49 fps, frame 49 comes out just under 1 s; without the
// slack a line due at 1 would slip to frame 50.
constexpr double kTimeTolerance = 1e-9;

bool reached(double time, double last) {
    return time >= last - kTimeTolerance;
}

}  // namespace

// Estimates the last frame, then corrects it with the same test the run loop uses. At 60 fps a
// last time of 1 gives k = 60 and a result of 61, because frame 0 counts too.
std::uint64_t frames_to_run(double last_time, int fps) {
    // Frame k's time is k times the step, as the fixed clock computes it.
    const double step = 1.0 / fps;
    const double estimate = std::ceil(last_time * fps);
    // Clamped before the cast, as converting a negative double to an unsigned type is undefined.
    auto k = static_cast<std::uint64_t>(std::max(0.0, estimate));
    // The estimate multiplies by fps but frame times multiply by the step, so rounding can put it
    // off. For 0.07 s at 100 fps the product is slightly over 7 and ceil gives 8; frame 7 already
    // reaches the time, so k drops to 7.
    while (k > 0 && reached(static_cast<double>(k - 1) * step, last_time))
        --k;
    while (!reached(static_cast<double>(k) * step, last_time))
        ++k;
    return k + 1;
}

std::uint64_t frames_to_run(const SessionScript& script, int fps) {
    // Frames are numbered from 0, so a last frame of 100 needs 101. With a last time of 1 at 60
    // fps, which needs 61, the result is 101.
    return std::max(frames_to_run(script.last_time(), fps), script.last_frame() + 1);
}

// The cursors only move forward, so each command is handed out once, and one whose moment was
// passed over comes with the next call. This relies on both lists being in due order, which the
// script parser enforces, and on calls that do not go back in time.
void SessionPlayer::Queue::take_due(const SessionScript& script, std::uint64_t frame, double time,
                                    std::vector<std::size_t>& out) {
    out.clear();
    const auto& commands = script.commands;
    while (next_time < by_time.size() && reached(time, commands[by_time[next_time]].due.time))
        out.push_back(by_time[next_time++]);
    // Marks the seam between the two sorted runs for the merge. If the times give 1 and 4 and the
    // frames give 2, the seam is at 2 and the result is 1, 2, 4.
    const std::size_t from_time = out.size();
    while (next_frame < by_frame.size() && commands[by_frame[next_frame]].due.frame <= frame)
        out.push_back(by_frame[next_frame++]);
    // Both lists are in file order; lines due in one frame act in file order.
    std::inplace_merge(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(from_time),
                       out.end());
}

SessionPlayer::SessionPlayer(host::Runtime& runtime, const host::TypeRegistry& registry,
                             const SessionScript& script, std::string script_name,
                             std::ostream& failures, std::vector<Subject> values)
    : runtime_(runtime),
      script_(script),
      script_name_(std::move(script_name)),
      failures_out_(failures),
      values_(std::move(values)),
      state_(runtime, registry) {
    // Going through the commands in file order leaves each list of indices ascending, which the
    // merge in take_due needs.
    for (std::size_t i = 0; i < script_.commands.size(); ++i) {
        const ScriptCommand& c = script_.commands[i];
        const Phase phase = phase_of(c);
        Queue& q = phase == Phase::Clock ? clock_ : phase == Phase::Input ? events_ : expectations_;
        (c.due.by_frame ? q.by_frame : q.by_time).push_back(i);
    }
    // Must come before the run: the callbacks below count only texts that already have an entry in
    // `watched`.
    watch(script_, state_.watched);
    state_.refuse = [this](std::string text) { refuse(text); };
    state_.note = [this](const std::string& text) { note_event(text); };
    log_sink_ = runtime_.log().add_sink([this](const host::LogLine& line) {
        Watches& w = state_.watched;
        if (auto it = w.log_lines.find(line.text); it != w.log_lines.end()) ++it->second;
        for (auto& [prefix, n] : w.log_prefixes)
            if (std::string_view(line.text).starts_with(prefix)) ++n;
        // Error lines reach the state first, so its error counts are up to date when listeners
        // hear of the line.
        if (line.level == host::LogLevel::Error) state_.error_logged(line);
        record(&PlayerEvents::log_line, line.text, line.level == host::LogLevel::Error);
    });
    runtime_.urls().keep_history(false);
    runtime_.urls().set_handler([this](const std::string& url) {
        if (auto it = state_.watched.urls.find(url); it != state_.watched.urls.end()) ++it->second;
        record(&PlayerEvents::url, url);
        narrate("open " + url);
    });
    runtime_.set_input_source([this] { deliver_events(); });
    runtime_.set_frame_end([this] { check_expectations(); });
    runtime_.set_listener(this);
}

// The log sink and the URL handler stay on until here, even after end has cleared the listener.
// That is how errors logged while the last scene is unloaded still get counted.
SessionPlayer::~SessionPlayer() {
    runtime_.set_listener(nullptr);
    runtime_.set_input_source({});
    runtime_.set_frame_end({});
    runtime_.urls().set_handler({});
    runtime_.log().remove_sink(log_sink_);
}

SessionPlayer::Result SessionPlayer::run(int first_scene) {
    result_.started = runtime_.begin(first_scene) && runtime_.scenes().active() != nullptr;
    if (!result_.started) return result_;
    const double last = script_.last_time();
    const std::uint64_t last_frame = script_.last_frame();
    // Frame 0 runs whatever the script holds. The loop then goes on until both the last time and
    // the last frame are reached, so a late "at frame N" keeps it going past the last timed line.
    do {
        // Skipped ahead of frame 0, which no clock command can apply to; the parser refuses a
        // `frametime` due there.
        if (result_.frames > 0) stage_clock();
        runtime_.step();
        ++result_.frames;
    } while ((!reached(runtime_.clock().unscaled_time(), last) ||
              runtime_.clock().frame() < last_frame) &&
             !listener_failed());
    result_.errors = state_.errors();
    result_.errors_expected = state_.errors_expected;
    result_.first_unexpected_error = state_.first_unexpected_error;
    return result_;
}

bool SessionPlayer::listener_failed() const {
    return std::any_of(listeners_.begin(), listeners_.end(),
                       [](const PlayerEvents* listener) { return listener->failed(); });
}

// The order matters: the listener and the recording go off before the teardown, and the errors are
// read after it, so that what it logs is included.
void SessionPlayer::end(Result& result) {
    runtime_.set_listener(nullptr);
    recording_ = false;
    runtime_.end();
    result.errors = state_.errors();
    result.first_unexpected_error = state_.first_unexpected_error;
}

void SessionPlayer::stage_clock() {
    // The frame about to run: the next number, one step after this one.
    const host::Clock& clock = runtime_.clock();
    clock_.take_due(script_, clock.frame() + 1, clock.unscaled_time() + clock.fixed_step(), due_);
    for (std::size_t i : due_) {
        // Set before the command acts, because refuse reports this line.
        current_line_ = script_.commands[i].line;
        std::visit(
            [&](const auto& v) {
                // The phase is tested at compile time, so perform is called with the state only
                // for verbs of this phase. The queue holds no others, and the empty branch is
                // never taken.
                if constexpr (std::decay_t<decltype(v)>::phase == Phase::Clock) v.perform(state_);
            },
            script_.commands[i].verb);
    }
}

void SessionPlayer::deliver_events() {
    // Runs before the new events, so a drag that starts in this frame, and takes its first step
    // there, is not moved twice.
    state_.continue_drags();
    events_.take_due(script_, runtime_.clock().frame(), runtime_.clock().unscaled_time(), due_);
    for (std::size_t i : due_) {
        current_line_ = script_.commands[i].line;
        std::visit(
            [&](const auto& v) {
                if constexpr (std::decay_t<decltype(v)>::phase == Phase::Input) v.perform(state_);
            },
            script_.commands[i].verb);
    }
}

void SessionPlayer::check_expectations() {
    // Every load is told, a reload of the running scene too.
    if (const std::uint64_t loads = runtime_.scenes().switches(); loads != narrated_loads_) {
        // Several loads within one frame give one line, which names the scene active at the
        // frame's end.
        narrated_loads_ = loads;
        const int scene = runtime_.scenes().active_index();
        narrate("scene " + std::to_string(scene) + " is running");
    }
    expectations_.take_due(script_, runtime_.clock().frame(), runtime_.clock().unscaled_time(),
                           due_);
    for (std::size_t i : due_)
        check(script_.commands[i]);
    // Values are read after the checks, and end_frame is sent last, so a listener has everything
    // about the frame before it closes.
    record_values();
    record(&PlayerEvents::end_frame, runtime_.clock().frame(), runtime_.clock().unscaled_time(),
           runtime_.scenes().active_index());
}

void SessionPlayer::record_values() {
    // Without listeners nobody would hear the values, so they are not read at all.
    if (listeners_.empty()) return;
    for (const Subject& s : values_) {
        const Reading r = read(s, state_);
        const std::string name = describe(s);
        record(&PlayerEvents::value, name, r.value);
    }
}

// An empty `seen` means the expectation held. It is counted either way and recorded either way,
// but only a failure is written out.
void SessionPlayer::check(const ScriptCommand& c) {
    ++result_.expectations;
    const std::string seen = std::visit(
        [&](const auto& v) -> std::string {
            if constexpr (std::decay_t<decltype(v)>::phase == Phase::Check) {
                return v.seen(state_);
            } else {
                return {};
            }
        },
        c.verb);
    // Saves building the text when it would go nowhere.
    if (seen.empty() && listeners_.empty()) return;
    std::string expected = describe(c);
    // Cuts the first seven characters without looking, so every expectation's description must
    // begin with "expect ".
    expected.erase(0, std::string_view("expect ").size());
    record(&PlayerEvents::expectation, c.line, expected, seen);
    if (seen.empty()) return;
    ++result_.failures;
    failures_out_ << script_name_ << ":" << c.line << ": expected " << expected << ", saw " << seen
                  << '\n';
}

void SessionPlayer::refuse(const std::string& text) {
    ++result_.refused_inputs;
    record(&PlayerEvents::refused_input, current_line_, text);
    failures_out_ << script_name_ << ":" << current_line_ << ": " << text << '\n';
}

void SessionPlayer::note_event(const std::string& text) {
    narrate(text);
    record(&PlayerEvents::frame_event, text);
}

// Uses tell, not record, so events are still heard during the teardown, when recording is already
// off.
void SessionPlayer::narrate(const std::string& text) {
    const std::uint64_t frame = runtime_.clock().frame();
    const double time = runtime_.clock().unscaled_time();
    tell(&PlayerEvents::event, frame, time, text);
}

void SessionPlayer::object_activated(const host::Object& o) {
    record(&PlayerEvents::object_activated, o);
}

void SessionPlayer::object_deactivated(const host::Object& o) {
    record(&PlayerEvents::object_deactivated, o);
}

void SessionPlayer::routine_started(const host::Component& c, std::string_view name,
                                    host::RoutineId id) {
    record(&PlayerEvents::routine_started, c, name, id);
}

void SessionPlayer::routine_ended(const host::Component& c, std::string_view name,
                                  host::RoutineId id) {
    record(&PlayerEvents::routine_ended, c, name, id);
}

void SessionPlayer::scene_loaded(const host::Scene& s) {
    record(&PlayerEvents::scene_loaded, s);
}

}  // namespace app
