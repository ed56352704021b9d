#pragma once
// Watch mode (`check --watch`, `play --watch`, `render --watch`; `run
// --watch` reloads the content into its window, see window_run.hpp): the
// command runs once and prints everything; then, on each save under the
// content folder (or a file the command reads, such as its script), it
// runs again and prints only the lines that changed against the run
// before ("+ " new, "- " gone), or that nothing changed, and its exit code.
// Ctrl-C ends it cleanly with the last run's exit code.
//
// Changes come from Linux's inotify, through the plain system calls: one
// watch per folder, folders made later are watched as they appear. Saves
// arrive in bursts (an editor writes, renames, touches), so a burst counts
// as one change once the folder has been quiet for a short while.

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace app {

inline constexpr const char* watch_flag_help =
    "Run again on each save under the content folder and print only what changed (Ctrl-C ends)";

class FolderWatch {
public:
    // Watches `folders` and everything below them but `ignored` (a
    // command's own output folder), and SIGINT (blocked for the process
    // while the watch lives, and read here instead).
    explicit FolderWatch(const std::vector<std::filesystem::path>& folders,
                         std::vector<std::filesystem::path> ignored = {});
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    enum class Wake { Changed, Interrupted, TimedOut };
    // Waits for the next burst of changes (the paths changed in `changed`),
    // Ctrl-C, or `timeout`.
    Wake wait(std::chrono::milliseconds timeout, std::vector<std::string>& changed);
    // The same without waiting, for a loop that draws frames meanwhile (the
    // window): Changed once a burst has been quiet for a short while, with
    // its paths; TimedOut while nothing came or a burst goes on.
    Wake poll(std::vector<std::string>& changed);

private:
    void add_tree(const std::filesystem::path& folder);
    bool read_events(std::vector<std::string>& changed);
    Wake take_interrupt();

    bool is_ignored(const std::filesystem::path& p) const;

    std::vector<std::filesystem::path> ignored_;
    int inotify_ = -1;
    int signals_ = -1;
    std::vector<std::pair<int, std::filesystem::path>> watched_;
    std::vector<std::string> burst_;  // poll(): the changes of a burst still going on
    std::chrono::steady_clock::time_point burst_last_{};
};

// "changed: FILE" for a burst of changes, FILE the first saved file that
// still exists (an editor's temporary file is gone by then), "and more"
// after it when the burst held more.
std::string changed_line(const std::vector<std::string>& changed);

// The text's lines, without their line ends.
std::vector<std::string> lines_of(const std::string& text);

// The lines of `now` that `before` lacks ("+ "), then those gone ("- "),
// each in its own run's order; a line repeated counts as often as it is.
std::vector<std::string> changed_lines(const std::vector<std::string>& before,
                                       const std::vector<std::string>& now);

// One run of the watched command: its exit code and every line it printed.
struct WatchedRun {
    int code = 0;
    std::vector<std::string> lines;
};
using RunOnce = std::function<WatchedRun()>;

// Runs `run` through a capture of what it prints, as above.
WatchedRun capture_run(const std::function<int(std::ostream& out, std::ostream& err)>& run);

struct WatchSetup {
    std::vector<std::filesystem::path> folders;
    std::vector<std::filesystem::path> ignored = {};
    std::optional<int> max_runs = std::nullopt;  // until Ctrl-C when none
};

// The loop: until Ctrl-C, or `max_runs` runs when given (tests).
int watch(const WatchSetup& setup, const RunOnce& run, std::ostream& out);

// A command's run: once, or under watch() when `watching`.
int run_or_watch(bool watching, const WatchSetup& setup,
                 const std::function<int(std::ostream& out, std::ostream& err)>& run,
                 std::ostream& out, std::ostream& err);

}  // namespace app
