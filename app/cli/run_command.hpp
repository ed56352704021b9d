#pragma once
// `arprint run <content> [--camera N | --video FILE] [--watch]`: the app in
// a window.
//
// The content runs on the one scripted run every command uses, on the real
// clock: a frame's time is when it runs, paced by the display (or by a live
// camera, when it is slower). The camera picture (a live camera, or a clip
// showing the frame of each frame's time) goes to the tracker and is drawn
// behind the scene; the shell UI is on top (app/run/window_content.hpp).
// Mouse clicks press the Button under the pointer, a mouse drag that starts
// on a DragSurface is its drag (in picture pixels, y up), Space is the held
// "space" key, Escape closes the window, and outward links go to the
// system opener (xdg-open, no shell). `--safe-area` draws and clicks the
// UI as on a phone that keeps those edges of the picture. `--watch` reloads the content into
// the open window on each save (app/cli/window_loop.hpp).
//
// Exit codes: 0 when the window was closed or the clip ended; 1 when the
// app cannot run here (no display, no window, no camera or an unreadable
// video), the content has errors or a target cannot be read, or the camera
// stopped delivering, with a message saying which and what to do; 2 for
// usage errors (from the command line parser).

#include <filesystem>
#include <optional>
#include <ostream>

#include "app/cli/command.hpp"
#include "host/registry.hpp"
#include "render/ui_layout.hpp"

namespace app {

struct RunOptions {
    std::filesystem::path content;
    std::optional<int> camera;
    std::optional<std::filesystem::path> video;
    std::optional<int> frames;  // close after this many frames (tests, screenshots)
    int window_width = 360, window_height = 640;  // the picture keeps its shape inside
    bool loop = false;                            // play the clip again from its start when it ends
    bool watch = false;                           // reload the content on each save
    bool quiet = false;
    render::SafeInsets safe_area;  // of the 360x640 picture; UI marked safeArea keeps clear
};

int run_window(const RunOptions& options, const host::TypeRegistry& registry, std::ostream& out,
               std::ostream& err);

Command add_run_command(CLI::App& cli, const host::TypeRegistry& registry);

}  // namespace app
