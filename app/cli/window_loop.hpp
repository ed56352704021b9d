#pragma once
// The window's frames: the content's frames one after another on the real
// clock, each shown as it is drawn, until the window is closed (Escape),
// `--frames` were shown, the clip ended (unless looped) or the camera
// stopped delivering.
//
// With a watch (`run --watch`), a save under the content folder reloads the
// content between two frames, keeping the window, the camera and the sound:
// the new content starts from its first scene, and the clip goes on from
// its next frame. Only what changed in the load's report is printed
// ("+ " new, "- " gone, as the other watch modes), then "reloaded" or, when
// the new content cannot load, "not reloaded" and the old content keeps
// running. Ctrl-C ends the run as Escape does.

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/cli/watch.hpp"
#include "app/run/window_content.hpp"

namespace app {

struct WindowLoop {
    const WindowSetup& setup;
    render::WindowContext& window;
    std::optional<int> frames;              // close after this many frames
    FolderWatch* watch = nullptr;           // none: no reloads
    std::vector<std::string> loaded_lines;  // what the first load printed
};

// Runs `content` (started in the window) and what replaces it; the exit
// code: 0 when the window was closed or the clip ended, 1 when the camera
// stopped delivering.
int run_frames(WindowLoop loop, std::unique_ptr<WindowContent> content, std::ostream& out,
               std::ostream& err);

}  // namespace app
