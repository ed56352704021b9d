#pragma once
// Plays a session script against a runtime on the fixed clock: events at
// the start of the frame they are due in, expectations at its end.

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "app/session_script.hpp"
#include "app/trace_writer.hpp"
#include "host/registry.hpp"
#include "host/runtime.hpp"
#include "host/ui.hpp"

namespace app {

// Longer runs are refused before they start: about 10 000 s at 1000 fps,
// so a script cannot ask for hours of frames and a trace of gigabytes.
inline constexpr std::uint64_t kMaxRunFrames = 10'000'000;

// How many frames a run up to `last_time` takes at `fps`, frame 0 included.
std::uint64_t frames_to_run(double last_time, int fps);

// Expectations naming component types or fields that do not exist, found
// before anything runs.
std::vector<ScriptError> validate_script(const SessionScript& script,
                                         const host::TypeRegistry& registry);

class SessionPlayer {
public:
    // `failures` receives one "script:LINE: expected …, saw …" line per
    // failed expectation; `trace` may be null. `narration`, when set, gets a
    // line for each scripted event, scene switch and opened link, in the
    // log's own "[frame N T s]" form so the two read as one story.
    SessionPlayer(host::Runtime& runtime, const host::TypeRegistry& registry,
                  const SessionScript& script, std::string script_name, std::ostream& failures,
                  TraceWriter* trace, std::ostream* narration = nullptr);
    ~SessionPlayer();
    SessionPlayer(const SessionPlayer&) = delete;
    SessionPlayer& operator=(const SessionPlayer&) = delete;

    struct Result {
        bool started = false;  // false: the first scene did not load
        std::uint64_t frames = 0;
        std::size_t expectations = 0;
        std::size_t failures = 0;
    };
    // Loads build index 0 and runs every frame up to the script's last time,
    // or until the trace fails (its frames would be lost anyway).
    Result run();

private:
    struct ActiveDrag {
        host::Ref<host::DragSurface> surface;
        std::string path;
        host::Vec2 step;
        int remaining = 0;
    };

    bool due(const ScriptCommand& c) const;
    void deliver_events();
    void check_expectations();
    void perform(const ScriptCommand& c);
    // The component of type T on the command's object, if that object is
    // active; otherwise a warning naming why, and null.
    template <class T>
    T* live_target(const ScriptCommand& c, std::string_view verb, std::string_view type);
    void click(const ScriptCommand& c);
    void begin_drag(const ScriptCommand& c);
    void continue_drags();
    void step_drag(ActiveDrag& d);
    void check(const ScriptCommand& c);
    // Empty when the expectation holds, else what was seen.
    std::string seen_if_failed(const ScriptCommand& c) const;
    void warn(const std::string& text);
    void note_event(std::string text);
    void narrate(const std::string& text);

    host::Runtime& runtime_;
    const host::TypeRegistry& registry_;
    const SessionScript& script_;
    std::string script_name_;
    std::ostream& failures_out_;
    TraceWriter* trace_;
    std::ostream* narration_;
    int narrated_scene_ = -1;
    int log_sink_ = 0;

    std::size_t next_event_ = 0;
    std::size_t next_expectation_ = 0;
    std::vector<ActiveDrag> drags_;
    // Only what expectations ask about is counted, so memory stays flat.
    std::map<std::string, std::uint64_t, std::less<>> log_counts_;
    std::map<std::string, std::uint64_t, std::less<>> url_counts_;
    Result result_;
};

}  // namespace app
