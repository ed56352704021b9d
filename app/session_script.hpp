#pragma once
// Session scripts: the timed clicks, target views, keys, drags and
// expectations of a headless run, one command per line.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scenefile/json_text.hpp"

namespace app {

enum class CommandKind {
    Click,
    Found,
    Lost,
    Key,
    Drag,
    ExpectActive,
    ExpectInactive,
    ExpectEnabled,
    ExpectDisabled,
    ExpectField,
    ExpectLog,
    ExpectUrl,
    ExpectScene
};

bool is_expectation(CommandKind kind);

struct ScriptCommand {
    int line = 0;
    double time = 0.0;
    CommandKind kind = CommandKind::Click;
    std::string path;            // object path, target name or key name
    bool down = false;           // key
    float dx = 0.0f, dy = 0.0f;  // drag, in pixels over all frames
    int frames = 1;              // drag
    std::string type, field;     // expect field; type also for expect enabled/disabled
    scenefile::Json value;       // expect field
    std::string text;            // expect log / url
    std::int64_t count = 0;      // expect log; expect scene's index
};

struct SessionScript {
    std::optional<int> fps;
    std::optional<std::uint64_t> seed;
    std::optional<double> end;
    int end_line = 0;
    std::vector<ScriptCommand> commands;  // in file order, times never decreasing

    // The time of the last frame to run: `end`, or else the last command's.
    double last_time() const;
    // The line that sets last_time(), or 0 when nothing does.
    int last_line() const;
};

struct ScriptError {
    int line = 0;
    std::string message;
};

struct ScriptParse {
    SessionScript script;
    std::vector<ScriptError> errors;  // every line that does not parse
};

inline constexpr int kMaxScriptFps = 1000;
inline constexpr double kMaxScriptTime = 100000.0;  // seconds
inline constexpr int kMaxDragFrames = 100000;

ScriptParse parse_session_script(std::string_view text);

// The values of `fps` and `seed` lines, also used for --fps and --seed so
// both read numbers alike; on refusal `problem` says what was expected.
std::optional<int> parse_fps(std::string_view text, std::string& problem);
std::optional<std::uint64_t> parse_seed(std::string_view text, std::string& problem);

// The command as written, for traces and messages ("click Canvas/Skip").
std::string describe(const ScriptCommand& command);

}  // namespace app
