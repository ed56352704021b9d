#pragma once
// `arprint run <content> [--camera N | --video FILE]`: the app in a window.
//
// The camera picture (a live camera through OpenCV, or a video file played
// on the fixed clock) goes to the tracker and is drawn behind the scene;
// the shell UI is on top. Mouse clicks press the Button under the pointer,
// a mouse drag that starts on a DragSurface is its drag (in picture pixels,
// y up), Space is the held "space" key, Escape closes the window, and
// outward links go to the system opener (xdg-open, no shell).
//
// The runtime runs on the real clock, one frame per picture shown (the
// display's pace, or a live camera's when it is slower); a video shows
// the clip frame of each frame's time.
//
// Exit codes: 0 when the window was closed; 1 when the app cannot run here
// (no display, no window, no camera or an unreadable video) or the content
// has errors, with a message saying which and what to do; 2 for usage
// errors (from the command line parser).

#include <filesystem>
#include <optional>
#include <ostream>

#include "app/cli/command.hpp"
#include "host/registry.hpp"

namespace app {

struct RunOptions {
    std::filesystem::path content;
    std::optional<int> camera;
    std::optional<std::filesystem::path> video;
    std::optional<int> frames;  // close after this many frames (tests, screenshots)
    bool quiet = false;
};

int run_window(const RunOptions& options, const host::TypeRegistry& registry, std::ostream& out,
               std::ostream& err);

Command add_run_command(CLI::App& cli, const host::TypeRegistry& registry);

}  // namespace app
