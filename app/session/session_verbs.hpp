#pragma once
// Every verb of a session script, each one struct holding its parse, its
// description, its checks before the run and what it does in the run. A
// new verb is one struct here, its functions, and its place in `Verb`.
//
// Each verb declares:
//   words        the words that name it (after "expect" for expectations)
//   phase        when it acts: Clock (before the frame's clock advances),
//                Input (the frame's event phase, before every-frame hooks)
//                or Check (the frame's end, after routines)
//   raw_tail     after how many arguments the rest of the line is one
//                JSON value (-1: never; "==" and "~" always start one)
//   parse(Args&) -> std::optional<Verb>; describe() -> "click Canvas/Skip"
// and, as it needs them: validate(Validation&), watch(Watches&),
// perform(PlayState&) for Clock and Input verbs, and
// seen(PlayState&) -> "" when an expectation holds, else what was seen.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "app/session/session_args.hpp"
#include "app/session/session_state.hpp"
#include "app/session/session_subjects.hpp"

namespace app {

enum class Phase { Clock, Input, Check };

// ---- inputs -----------------------------------------------------------------------------------

struct Click {
    static constexpr std::string_view words[] = {"click"};
    static constexpr Phase phase = Phase::Input;
    static constexpr int raw_tail = -1;
    std::string path;

    static std::optional<Click> parse(Args& a);
    std::string describe() const { return "click " + path; }
    void perform(PlayState& s) const;
};

// found / lost: whether a target is in the camera's view.
struct View {
    static constexpr std::string_view words[] = {"found", "lost"};
    static constexpr Phase phase = Phase::Input;
    static constexpr int raw_tail = -1;
    std::string target;
    bool in_view = true;

    static std::optional<View> parse(Args& a);
    std::string describe() const { return (in_view ? "found " : "lost ") + target; }
    void validate(Validation& v) const { v.target(target); }
    void perform(PlayState& s) const;
};

struct Key {
    static constexpr std::string_view words[] = {"key"};
    static constexpr Phase phase = Phase::Input;
    static constexpr int raw_tail = -1;
    std::string key;
    bool down = false;

    static std::optional<Key> parse(Args& a);
    std::string describe() const { return "key " + key + (down ? " down" : " up"); }
    void perform(PlayState& s) const;
};

struct Drag {
    static constexpr std::string_view words[] = {"drag"};
    static constexpr Phase phase = Phase::Input;
    static constexpr int raw_tail = -1;
    std::string path;
    float dx = 0.0f, dy = 0.0f;  // pixels over all frames
    int frames = 1;

    static std::optional<Drag> parse(Args& a);
    std::string describe() const;
    void perform(PlayState& s) const;
};

// ---- test pokes -------------------------------------------------------------------------------

struct Set {
    static constexpr std::string_view words[] = {"set"};
    static constexpr Phase phase = Phase::Input;
    static constexpr int raw_tail = 1;
    ComponentPath target;
    std::string field;
    scenefile::Json value;

    static std::optional<Set> parse(Args& a);
    std::string describe() const;
    void validate(Validation& v) const;
    void perform(PlayState& s) const;
};

// activate / deactivate: the object's own flag.
struct Activate {
    static constexpr std::string_view words[] = {"activate", "deactivate"};
    static constexpr Phase phase = Phase::Input;
    static constexpr int raw_tail = -1;
    std::string path;
    bool active = true;

    static std::optional<Activate> parse(Args& a);
    std::string describe() const { return (active ? "activate " : "deactivate ") + path; }
    void perform(PlayState& s) const;
};

// enable / disable: a component's own flag.
struct Enable {
    static constexpr std::string_view words[] = {"enable", "disable"};
    static constexpr Phase phase = Phase::Input;
    static constexpr int raw_tail = -1;
    ComponentPath target;
    bool enabled = true;

    static std::optional<Enable> parse(Args& a);
    std::string describe() const { return (enabled ? "enable " : "disable ") + target.describe(); }
    void validate(Validation& v) const { v.type(target.type); }
    void perform(PlayState& s) const;
};

struct Call {
    static constexpr std::string_view words[] = {"call"};
    static constexpr Phase phase = Phase::Input;
    static constexpr int raw_tail = -1;
    ComponentPath target;
    std::string operation;

    static std::optional<Call> parse(Args& a);
    std::string describe() const { return "call " + target.describe() + "." + operation; }
    void validate(Validation& v) const;
    void perform(PlayState& s) const;
};

struct TimeScale {
    static constexpr std::string_view words[] = {"timescale"};
    static constexpr Phase phase = Phase::Input;
    static constexpr int raw_tail = -1;
    float scale = 1.0f;

    static std::optional<TimeScale> parse(Args& a);
    std::string describe() const;
    void perform(PlayState& s) const;
};

// The frame it is due in lasts `seconds` instead of the step.
struct FrameTime {
    static constexpr std::string_view words[] = {"frametime"};
    static constexpr Phase phase = Phase::Clock;
    static constexpr int raw_tail = -1;
    double seconds = 0.0;

    static std::optional<FrameTime> parse(Args& a);
    std::string describe() const { return "frametime " + number_text(seconds); }
    void perform(PlayState& s) const;
};

// ---- expectations -----------------------------------------------------------------------------

// active / inactive (in the hierarchy), self-active / self-inactive (own flag).
struct ExpectActive {
    static constexpr std::string_view words[] = {"active", "inactive", "self-active",
                                                 "self-inactive"};
    static constexpr Phase phase = Phase::Check;
    static constexpr int raw_tail = -1;
    std::string path;
    bool active = true;
    bool self = false;

    static std::optional<ExpectActive> parse(Args& a);
    std::string describe() const;
    std::string seen(PlayState& s) const;
};

struct ExpectEnabled {
    static constexpr std::string_view words[] = {"enabled", "disabled"};
    static constexpr Phase phase = Phase::Check;
    static constexpr int raw_tail = -1;
    ComponentPath target;
    bool enabled = true;

    static std::optional<ExpectEnabled> parse(Args& a);
    std::string describe() const;
    void validate(Validation& v) const { v.type(target.type); }
    std::string seen(PlayState& s) const;
};

// field, transform, material, material-asset, camera: "== VALUE" or
// "~ VALUE TOL"; volume, timescale, routines: the value follows directly.
struct ExpectValue {
    static constexpr const auto& words = SubjectWords<Subject>::value;
    static constexpr Phase phase = Phase::Check;
    static constexpr int raw_tail = -1;
    Subject subject;
    scenefile::Json value;
    std::optional<double> tolerance;

    static std::optional<ExpectValue> parse(Args& a);
    std::string describe() const;
    void validate(Validation& v) const { app::validate(subject, v); }
    std::string seen(PlayState& s) const;
};

struct ExpectMaterialOf {
    static constexpr std::string_view words[] = {"material-of"};
    static constexpr Phase phase = Phase::Check;
    static constexpr int raw_tail = -1;
    ComponentPath target;
    std::size_t index = 0;
    std::string shared;  // empty: its own copy

    static std::optional<ExpectMaterialOf> parse(Args& a);
    std::string describe() const;
    void validate(Validation& v) const;
    std::string seen(PlayState& s) const;
};

// log "TEXT" count N (whole lines), log-prefix "TEXT" count N (lines that start so).
struct ExpectLog {
    static constexpr std::string_view words[] = {"log", "log-prefix"};
    static constexpr Phase phase = Phase::Check;
    static constexpr int raw_tail = -1;
    std::string text;
    std::int64_t count = 0;
    bool prefix = false;

    static std::optional<ExpectLog> parse(Args& a);
    std::string describe() const;
    void watch(Watches& w) const { (prefix ? w.log_prefixes : w.log_lines).emplace(text, 0); }
    std::string seen(PlayState& s) const;
};

// url "URL" (opened at least once), url "URL" count N (exactly N times).
struct ExpectUrl {
    static constexpr std::string_view words[] = {"url"};
    static constexpr Phase phase = Phase::Check;
    static constexpr int raw_tail = -1;
    std::string url;
    std::optional<std::int64_t> count;

    static std::optional<ExpectUrl> parse(Args& a);
    std::string describe() const;
    void watch(Watches& w) const { w.urls.emplace(url, 0); }
    std::string seen(PlayState& s) const;
};

struct ExpectScene {
    static constexpr std::string_view words[] = {"scene"};
    static constexpr Phase phase = Phase::Check;
    static constexpr int raw_tail = -1;
    int index = 0;

    static std::optional<ExpectScene> parse(Args& a);
    std::string describe() const { return "expect scene " + std::to_string(index); }
    std::string seen(PlayState& s) const;
};

// errors N (error lines logged over the run so far); no-errors is errors 0.
struct ExpectErrors {
    static constexpr std::string_view words[] = {"errors", "no-errors"};
    static constexpr Phase phase = Phase::Check;
    static constexpr int raw_tail = -1;
    std::int64_t count = 0;

    static std::optional<ExpectErrors> parse(Args& a);
    std::string describe() const { return "expect errors " + std::to_string(count); }
    std::string seen(PlayState& s) const;
};

// Destroyed, or never there.
struct ExpectAbsent {
    static constexpr std::string_view words[] = {"absent"};
    static constexpr Phase phase = Phase::Check;
    static constexpr int raw_tail = -1;
    std::string path;

    static std::optional<ExpectAbsent> parse(Args& a);
    std::string describe() const { return "expect absent " + path; }
    std::string seen(PlayState& s) const;
};

// What the last `call` returned.
struct ExpectReturned {
    static constexpr std::string_view words[] = {"returned"};
    static constexpr Phase phase = Phase::Check;
    static constexpr int raw_tail = 0;
    scenefile::Json value;

    static std::optional<ExpectReturned> parse(Args& a);
    std::string describe() const { return "expect returned " + dump(value); }
    std::string seen(PlayState& s) const;
};

using Verb = std::variant<Click, View, Key, Drag, Set, Activate, Enable, Call, TimeScale, FrameTime,
                          ExpectActive, ExpectEnabled, ExpectValue, ExpectMaterialOf, ExpectLog,
                          ExpectUrl, ExpectScene, ExpectErrors, ExpectAbsent, ExpectReturned>;

}  // namespace app
