/*
 * Repeats a run whenever files under the watched folders change, and prints only how its output
 * differs from the last one. FolderWatch turns inotify events into bursts of changed paths and
 * takes Ctrl-C through a signalfd, so one poll call waits for both. watch drives it: run, wait for
 * a burst, run again, compare. SIGINT stays blocked from the watcher's construction to its
 * destruction.
 */
#include "app/cli/watch.hpp"

#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <map>
#include <sstream>
#include <stdexcept>

namespace app {

namespace {

// A write counts when the file is closed, not at each write call; IN_MOVED_TO catches editors that
// save to a temporary file and rename it.
constexpr std::uint32_t kEvents =
    IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB;
// A burst of saves is over when nothing more came for this long.
constexpr int kQuietMs = 150;

sigset_t interrupt_set() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    return set;
}

// Ignored and watched paths are compared part by part, so both go through here. weakly_canonical
// also takes an output that does not exist yet.
std::filesystem::path normal(const std::filesystem::path& p) {
    std::error_code ec;
    return std::filesystem::weakly_canonical(std::filesystem::absolute(p, ec), ec);
}

// The file a burst is named by: the first that still exists (an editor's
// temporary file is gone by then), else the first changed.
const std::string& saved_file(const std::vector<std::string>& changed) {
    std::error_code ec;
    for (const auto& path : changed)
        if (std::filesystem::is_regular_file(path, ec)) return path;
    return changed.front();
}

}  // namespace

FolderWatch::FolderWatch(const std::vector<std::filesystem::path>& folders,
                         std::vector<std::filesystem::path> ignored) {
    // An empty path would be a prefix of every path and so ignore everything.
    for (auto& p : ignored)
        if (!p.empty()) ignored_.push_back(normal(p));
    inotify_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // Thrown before SIGINT is blocked, because a constructor that throws never gets to the
    // destructor that unblocks it.
    if (inotify_ < 0) throw std::runtime_error("watch: inotify is not available");
    const sigset_t set = interrupt_set();
    sigprocmask(SIG_BLOCK, &set, nullptr);
    signals_ = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
    for (const auto& folder : folders)
        add_tree(normal(folder));
}

bool FolderWatch::is_ignored(const std::filesystem::path& p) const {
    for (const auto& i : ignored_) {
        // Compares whole path parts: ignoring /w/out covers /w/out/1.png but not /w/output.
        const auto [end, rest] = std::mismatch(i.begin(), i.end(), p.begin(), p.end());
        if (end == i.end()) return true;
    }
    return false;
}

FolderWatch::~FolderWatch() {
    close(inotify_);
    if (signals_ >= 0) close(signals_);
    const sigset_t set = interrupt_set();
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

void FolderWatch::add_tree(const std::filesystem::path& folder) {
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec) || is_ignored(folder)) return;
    // inotify does not watch subfolders by itself. The watch is set before the listing, so a
    // folder made in between is still reported as an event.
    const int wd = inotify_add_watch(inotify_, folder.c_str(), kEvents);
    if (wd >= 0) watched_.emplace_back(wd, folder);
    // Links to folders are not followed, which keeps a link to a parent from recursing without
    // end.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.is_directory(ec) && !entry.is_symlink(ec)) add_tree(entry.path());
}

bool FolderWatch::read_events(std::vector<std::string>& changed) {
    alignas(inotify_event) std::array<char, 8192> buffer;
    bool any = false;
    for (;;) {
        const ssize_t n = read(inotify_, buffer.data(), buffer.size());
        // The descriptor does not block, so a failed read means the queue is drained.
        if (n <= 0) return any;
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buffer.data() + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            std::filesystem::path where;
            // The last match wins: inotify gives a folder it already watches the same descriptor,
            // so one added again after a move is reported under its new path.
            for (const auto& [wd, folder] : watched_)
                if (wd == e->wd) where = folder;
            if (e->len > 0) where /= e->name;
            if (is_ignored(where)) continue;
            if ((e->mask & IN_ISDIR) != 0 && (e->mask & (IN_CREATE | IN_MOVED_TO)) != 0)
                add_tree(where);
            changed.push_back(where.string());
            any = true;
        }
    }
}

// Ctrl-C is taken here, or unblocking it at the end would still end the
// process.
FolderWatch::Wake FolderWatch::take_interrupt() {
    signalfd_siginfo info;
    const bool taken = read(signals_, &info, sizeof info) == sizeof info;
    static_cast<void>(taken);
    return Wake::Interrupted;
}

// Waits up to `timeout` for the first change, then until a quiet spell of kQuietMs: saves at 0,
// 100 and 200 ms are returned together at about 350 ms.
FolderWatch::Wake FolderWatch::wait(std::chrono::milliseconds timeout,
                                    std::vector<std::string>& changed) {
    changed.clear();
    int wait_ms = static_cast<int>(timeout.count());
    for (;;) {
        std::array<pollfd, 2> fds{pollfd{inotify_, POLLIN, 0}, pollfd{signals_, POLLIN, 0}};
        const int ready = ::poll(fds.data(), fds.size(), wait_ms);
        if (ready > 0 && (fds[1].revents & POLLIN) != 0) return take_interrupt();
        if (ready > 0 && read_events(changed)) {
            wait_ms = kQuietMs;  // gather the rest of the burst
            continue;
        }
        if (ready < 0 && errno == EINTR) continue;
        return changed.empty() ? Wake::TimedOut : Wake::Changed;
    }
}

// Never blocks, so the burst is kept in burst_ between calls. Events read at 0 ms give TimedOut at
// 100 ms and Changed at 160 ms, if nothing more came.
FolderWatch::Wake FolderWatch::poll(std::vector<std::string>& changed) {
    changed.clear();
    std::array<pollfd, 2> fds{pollfd{inotify_, POLLIN, 0}, pollfd{signals_, POLLIN, 0}};
    const int ready = ::poll(fds.data(), fds.size(), 0);
    if (ready > 0 && (fds[1].revents & POLLIN) != 0) return take_interrupt();
    const auto now = std::chrono::steady_clock::now();
    if (ready > 0 && read_events(burst_)) burst_last_ = now;
    if (burst_.empty() || now - burst_last_ < std::chrono::milliseconds(kQuietMs))
        return Wake::TimedOut;
    changed.swap(burst_);
    burst_.clear();
    return Wake::Changed;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::string changed_line(const std::vector<std::string>& changed) {
    if (changed.empty()) return "changed: nothing";
    return "changed: " + saved_file(changed) + (changed.size() > 1 ? " and more" : "");
}

// Compares the lines as multisets, so reordering alone shows nothing. From a, a, b to a, c: one a
// is matched, c is added, and the result is "+ c", "- a", "- b".
std::vector<std::string> changed_lines(const std::vector<std::string>& before,
                                       const std::vector<std::string>& now) {
    std::map<std::string, int> unmatched;
    for (const auto& line : before)
        ++unmatched[line];
    std::vector<std::string> added, gone;
    for (const auto& line : now)
        if (unmatched[line] > 0)
            --unmatched[line];
        else
            added.push_back("+ " + line);
    std::map<std::string, int> still(unmatched);
    for (const auto& line : before)
        if (still[line] > 0) {
            --still[line];
            gone.push_back("- " + line);
        }
    added.insert(added.end(), gone.begin(), gone.end());
    return added;
}

// The error lines follow all of the output lines, whatever order they were written in. What a run
// printed before it threw is kept.
WatchedRun capture_run(const std::function<int(std::ostream& out, std::ostream& err)>& run) {
    std::ostringstream out, err;
    WatchedRun r;
    try {
        r.code = run(out, err);
    } catch (const std::exception& e) {
        err << "error: " << e.what() << '\n';
        r.code = 1;
    }
    r.lines = lines_of(out.str());
    for (auto& line : lines_of(err.str()))
        r.lines.push_back(std::move(line));
    return r;
}

int watch(const WatchSetup& setup, const RunOnce& run, std::ostream& out) {
    // Watching starts before the first run, so a save made during that run is waiting in the queue
    // at the first wait.
    FolderWatch watcher(setup.folders, setup.ignored);
    const std::optional<int> max_runs = setup.max_runs;
    WatchedRun last = run();
    for (const auto& line : last.lines)
        out << line << '\n';
    out << "watching for changes (exit " << last.code << "; Ctrl-C ends)" << std::endl;
    std::vector<std::string> changed;
    // The first run counts: a max_runs of 3 allows two repeats.
    for (int runs = 1; !max_runs || runs < *max_runs;) {
        const auto wake = watcher.wait(std::chrono::milliseconds(1000), changed);
        if (wake == FolderWatch::Wake::Interrupted) break;
        if (wake == FolderWatch::Wake::TimedOut) continue;
        WatchedRun next = run();
        ++runs;
        const auto lines = changed_lines(last.lines, next.lines);
        out << changed_line(changed) << '\n';
        for (const auto& line : lines)
            out << line << '\n';
        if (lines.empty()) out << "(the same output)\n";
        out << "exit " << next.code << std::endl;
        last = std::move(next);
    }
    return last.code;
}

int run_or_watch(bool watching, const WatchSetup& setup,
                 const std::function<int(std::ostream& out, std::ostream& err)>& run,
                 std::ostream& out, std::ostream& err) {
    // Run once, exceptions pass to the caller. Under watch, capture_run turns a run's
    // std::exception into output, so the catch below is for failures such as inotify being
    // unavailable.
    if (!watching) return run(out, err);
    try {
        return watch(
            setup, [&run] { return capture_run(run); }, out);
    } catch (const std::exception& e) {
        err << "error: " << e.what() << '\n';
        return 1;
    }
}

}  // namespace app
