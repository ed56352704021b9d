#pragma once
// `arprint` is a light front: it holds the commands that need no GL, video
// or tracking, so that they start in milliseconds, and hands the others to
// a part beside it: `check` to arprint-check (GL and the target models, but
// no video input or image codecs, which load most of arprint-full's
// libraries), the rest to arprint-full, the whole command line with the
// renderer, the camera clips and the tracker. The front finds the part
// beside its own executable (never on PATH or in the working folder) and
// replaces itself with it, passing the command line unchanged, so that the
// part's output and exit code are the command's own.

#include <CLI/CLI.hpp>
#include <array>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "app/cli/command.hpp"

namespace app {

inline constexpr std::string_view kFullPart = "arprint-full";
inline constexpr std::string_view kCheckPart = "arprint-check";

struct HandedOn {
    std::string_view name;
    std::string_view summary;  // the help's line, the same in every part
    std::string_view part = kFullPart;
};

inline constexpr std::array<HandedOn, 5> kHandedOn = {{
    {"check", "Check a content folder and report every problem", kCheckPart},
    {"track", "Track image targets in a video or a folder of frames and print what was seen"},
    {"render", "Run content headless and write PNG frames (and an MP4)"},
    {"demo",
     "Run content on a recorded camera clip through tracker and renderer: MP4, contact sheet "
     "and report page"},
    {"run",
     "Run content in a window on a live camera or a video (exit 1 when there is no display or "
     "camera)"},
}};

// The help line of the handed-on command `name`.
std::string handed_on_summary(std::string_view name);

// Lists the handed-on command `name` in the front's help; it is never run
// here (hand_on() takes it first).
Command add_handed_on(CLI::App& cli, std::string_view name);

// When the first argument is a handed-on command, runs its part in this
// process's place; returns (an exit code) only after printing why it could not.
std::optional<int> hand_on(int argc, char** argv, std::ostream& err);

}  // namespace app
