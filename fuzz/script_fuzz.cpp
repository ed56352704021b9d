// Session scripts: every input parses or is refused line by line.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/session/session_script.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const app::ScriptParse parsed = app::parse_session_script(text);
    double previous_time = 0.0;
    std::uint64_t previous_frame = 0;
    for (const app::ScriptCommand& c : parsed.script.commands) {
        (void)app::describe(c);
        // Times (and frames) never go backwards in an accepted script.
        if (c.due.by_frame) {
            if (c.due.frame < previous_frame) __builtin_trap();
            previous_frame = c.due.frame;
        } else {
            if (c.due.time < previous_time) __builtin_trap();
            previous_time = c.due.time;
        }
    }
    return 0;
}
