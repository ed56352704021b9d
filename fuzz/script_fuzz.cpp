// Session scripts: every input parses or is refused line by line.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/session_script.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const app::ScriptParse parsed = app::parse_session_script(text);
    double previous = 0.0;
    for (const app::ScriptCommand& c : parsed.script.commands) {
        (void)app::describe(c);
        // Times never go backwards in an accepted script.
        if (c.time < previous) __builtin_trap();
        previous = c.time;
    }
    return 0;
}
