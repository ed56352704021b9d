#pragma once
// Plays a session script against a runtime on the fixed clock: `frametime`
// before the frame's clock advances, inputs and pokes at the start of the
// frame they are due in, expectations at its end.

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "app/session/player_events.hpp"
#include "app/session/session_script.hpp"
#include "app/session/session_state.hpp"
#include "host/registry.hpp"
#include "host/runtime.hpp"

namespace app {

// Longer runs are refused before they start: about 10 000 s at 1000 fps,
// so a script cannot ask for hours of frames and a trace of gigabytes.
inline constexpr std::uint64_t kMaxRunFrames = 10'000'000;

// How many frames a run up to `last_time` takes at `fps`, frame 0 included.
std::uint64_t frames_to_run(double last_time, int fps);
// The same for a whole script: its last time and its last frame.
std::uint64_t frames_to_run(const SessionScript& script, int fps);

class SessionPlayer final : private host::RuntimeListener {
public:
    // `failures` receives one "script:LINE: …" line per failed expectation
    // and per input that could not happen. `values` are read at each
    // frame's end and told to the listeners (the trace records them).
    SessionPlayer(host::Runtime& runtime, const host::TypeRegistry& registry,
                  const SessionScript& script, std::string script_name, std::ostream& failures,
                  std::vector<Subject> values = {});
    ~SessionPlayer() override;
    SessionPlayer(const SessionPlayer&) = delete;
    SessionPlayer& operator=(const SessionPlayer&) = delete;

    struct Result {
        bool started = false;  // false: the first scene did not load
        std::uint64_t frames = 0;
        std::size_t expectations = 0;
        std::size_t failures = 0;           // failed expectations
        std::size_t refused_inputs = 0;     // inputs that could not happen
        std::uint64_t errors = 0;           // error lines logged
        std::uint64_t errors_expected = 0;  // accounted for by `expect errors`
        std::string first_unexpected_error;
    };
    // Loads build index `first_scene` and runs every frame up to the script's last time
    // and frame, or until a listener fails (a trace whose write failed).
    Result run(int first_scene = 0);
    // `listener` hears every event from now on; it outlives the player.
    void add_listener(PlayerEvents& listener) { listeners_.push_back(&listener); }
    // Unloads the last scene, as the run ends, and counts what its hooks log
    // into `result`; it is narrated but not recorded, as no frame holds it.
    // The scene is gone after.
    void end(Result& result);

private:
    // Indices of commands of one phase, by time and by frame, each in order.
    struct Queue {
        std::vector<std::size_t> by_time, by_frame;
        std::size_t next_time = 0, next_frame = 0;
        // The commands due at (frame, time), in file order.
        void take_due(const SessionScript& script, std::uint64_t frame, double time,
                      std::vector<std::size_t>& out);
    };

    void stage_clock();
    void deliver_events();
    void check_expectations();
    void check(const ScriptCommand& c);
    void refuse(const std::string& text);
    void note_event(const std::string& text);
    void narrate(const std::string& text);
    void record_values();
    bool listener_failed() const;
    // Tells every listener, in the order added.
    template <class Hook, class... Args>
    void tell(Hook hook, const Args&... args) {
        for (PlayerEvents* listener : listeners_)
            (listener->*hook)(args...);
    }
    // The same for the frame's record, while the run lasts.
    template <class Hook, class... Args>
    void record(Hook hook, const Args&... args) {
        if (recording_) tell(hook, args...);
    }

    void object_activated(const host::Object& o) override;
    void object_deactivated(const host::Object& o) override;
    void routine_started(const host::Component& c, std::string_view name,
                         host::RoutineId id) override;
    void routine_ended(const host::Component& c, std::string_view name,
                       host::RoutineId id) override;
    void scene_loaded(const host::Scene& s) override;

    host::Runtime& runtime_;
    const SessionScript& script_;
    std::string script_name_;
    std::ostream& failures_out_;
    std::vector<PlayerEvents*> listeners_;
    bool recording_ = true;  // false once the run is over: the teardown is in no frame
    std::vector<Subject> values_;
    PlayState state_;
    std::uint64_t narrated_loads_ = UINT64_MAX;  // scene loads told so far (none yet)
    int log_sink_ = 0;
    int current_line_ = 0;

    Queue clock_, events_, expectations_;
    std::vector<std::size_t> due_;
    Result result_;
};

}  // namespace app
