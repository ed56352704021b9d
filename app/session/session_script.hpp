#pragma once
// Session scripts: the timed inputs, test pokes and expectations of a
// headless run, one command per line (docs/session-scripts.md).
//
// Timing, on the fixed clock of step 1/fps: frame 0 is at time 0 with a
// frame time of 0; frame k at k x step (plus what `frametime` lines added).
// "at T" acts in the first frame whose time is >= T (within 1e-9 s), "at
// frame N" in frame N. Inputs and pokes act in that frame's event phase,
// before its every-frame hooks; expectations at its end, after routines.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/session/session_args.hpp"
#include "app/session/session_verbs.hpp"

namespace app {

// When a command is due: by time, or by frame number.
struct Due {
    bool by_frame = false;
    double time = 0.0;
    std::uint64_t frame = 0;
};

struct ScriptCommand {
    int line = 0;
    Due due;
    Verb verb;
};

struct SessionScript {
    std::optional<int> fps;
    std::optional<std::uint64_t> seed;
    std::optional<double> end;
    int end_line = 0;
    // In file order; times never decrease among "at T" lines, nor frames
    // among "at frame N" lines.
    std::vector<ScriptCommand> commands;

    // The time the run must reach: `end`, or else the last "at T" line's.
    double last_time() const;
    // The frame the run must reach: the last "at frame N" line's (0 if none).
    std::uint64_t last_frame() const;
    // The line that sets how long the run is, or 0 when nothing does.
    int last_line() const;
};

struct ScriptParse {
    SessionScript script;
    std::vector<ScriptError> errors;  // every line that does not parse
};

inline constexpr int kMaxScriptFps = 1000;
inline constexpr double kMaxScriptTime = 100000.0;  // seconds
inline constexpr std::uint64_t kMaxScriptFrame = 100'000'000;

ScriptParse parse_session_script(std::string_view text);

// The values of `fps` and `seed` lines, also used for --fps and --seed so
// both read numbers alike; on refusal `problem` says what was expected.
std::optional<int> parse_fps(std::string_view text, std::string& problem);
std::optional<std::uint64_t> parse_seed(std::string_view text, std::string& problem);

// The command as written, for traces and messages ("click Canvas/Skip").
std::string describe(const ScriptCommand& command);
Phase phase_of(const ScriptCommand& command);
bool is_expectation(const ScriptCommand& command);

// The names in `verb`'s words a script line may use, for messages.
std::string input_words();
std::string expectation_words();

// Checks what a script names against the registry (types, fields,
// operations, values) and, when `targets` is given, the build's targets.
std::vector<ScriptError> validate_script(const SessionScript& script,
                                         const host::TypeRegistry& registry,
                                         const std::vector<std::string>* targets = nullptr);

// Registers what the script's expectations count.
void watch(const SessionScript& script, Watches& watches);

// Parses the subjects of a --trace-values file, one per line ("field
// Canvas/Logo#Image.fillAmount", "volume"; "#" comments).
struct ValueList {
    std::vector<Subject> subjects;
    std::vector<ScriptError> errors;
};
ValueList parse_value_list(std::string_view text);

}  // namespace app
