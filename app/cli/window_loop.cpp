#include "app/cli/window_loop.hpp"

#include <sstream>

namespace app {

namespace {

// The content read and started again, or null; what the load printed in
// `lines`.
std::unique_ptr<WindowContent> load_again(const WindowLoop& loop, std::vector<std::string>& lines) {
    std::ostringstream said;
    std::unique_ptr<WindowContent> next;
    try {
        next = WindowContent::read(loop.setup, said);
        if (next && !next->start(loop.window, said)) next.reset();
    } catch (const std::exception& e) {  // the renderer could not be made: keep the old
        said << "error: " << e.what() << '\n';
        next.reset();
    }
    lines = lines_of(said.str());
    return next;
}

// After a burst of saves: the new content in place of `content`, or the
// old kept when the new cannot load; says which after what changed.
void reload(WindowLoop& loop, const std::vector<std::string>& changed,
            std::unique_ptr<WindowContent>& content, std::ostream& out) {
    std::vector<std::string> lines;
    auto next = load_again(loop, lines);
    out << changed_line(changed) << '\n';
    for (const auto& line : changed_lines(loop.loaded_lines, lines))
        out << line << '\n';
    loop.loaded_lines = std::move(lines);
    if (!next) {
        // A start that failed late may have moved the clip onto its clock.
        loop.setup.camera.frames().rebase(content->next_frame_time());
        out << "not reloaded: the content has errors, so the old content keeps running"
            << std::endl;
        return;
    }
    content = std::move(next);  // the old content's scene is unloaded here
    content->take_input();
    out << "reloaded: the new content runs from its first scene" << std::endl;
}

}  // namespace

int run_frames(WindowLoop loop, std::unique_ptr<WindowContent> content, std::ostream& out,
               std::ostream& err) {
    content->take_input();
    int shown = 0, code = 0;
    std::vector<std::string> changed;
    while (!loop.window.should_close() && (!loop.frames || shown < *loop.frames)) {
        content->step();
        ++shown;
        const auto after = loop.setup.camera.after_frame(content->next_frame_time(), err);
        if (after != WindowCamera::After::GoOn) {
            code = after == WindowCamera::After::Stopped ? 1 : 0;
            break;
        }
        if (loop.watch == nullptr) continue;
        const auto wake = loop.watch->poll(changed);
        if (wake == FolderWatch::Wake::Interrupted) break;
        if (wake == FolderWatch::Wake::Changed) reload(loop, changed, content, out);
    }
    out << "ok: " << shown << " frames shown\n";
    return code;
}

}  // namespace app
