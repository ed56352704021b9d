#include "app/session/trace_writer.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <system_error>

#include "app/session/temporary_file.hpp"

#include "host/object.hpp"
#include "host/scene.hpp"

namespace app {

namespace fs = std::filesystem;

namespace {

template <class T>
nlohmann::ordered_json take(std::vector<T>& items) {
    nlohmann::ordered_json a = nlohmann::ordered_json::array();
    for (T& item : items)
        a.push_back(std::move(item));
    items.clear();
    return a;
}

// The absolute path with symlinks resolved wherever it exists and no
// trailing separator, so paths compare component by component.
fs::path resolved(const fs::path& p, std::error_code& ec) {
    fs::path out = fs::weakly_canonical(fs::absolute(p, ec), ec);
    if (!out.has_filename()) out = out.parent_path();
    return out;
}

bool is_within(const fs::path& p, const fs::path& folder) {
    return std::mismatch(folder.begin(), folder.end(), p.begin(), p.end()).first == folder.end();
}

// Empty when the trace may replace what is at `target`.
std::string kind_problem(const fs::path& target) {
    std::error_code ec;
    const fs::file_status s = fs::symlink_status(target, ec);
    switch (s.type()) {
        case fs::file_type::not_found:
        case fs::file_type::regular:
            return {};
        // A resolved path is still a link only when it leads nowhere.
        case fs::file_type::symlink:
            return "expected a regular file, found a symbolic link that leads nowhere";
        case fs::file_type::directory:
            return "expected a regular file, found a directory";
        case fs::file_type::character:
            return "expected a regular file, found a character device";
        case fs::file_type::block:
            return "expected a regular file, found a block device";
        case fs::file_type::fifo:
            return "expected a regular file, found a FIFO";
        case fs::file_type::socket:
            return "expected a regular file, found a socket";
        default:
            return "expected a regular file, found something else" +
                   (ec ? " (" + ec.message() + ")" : std::string());
    }
}

std::string folder_problem(const fs::path& folder, std::string_view what) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        return "expected an existing folder for the " + std::string(what) + ", found no folder " +
               folder.string();
    }
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        return "expected a writable folder for the " + std::string(what) + ", found " +
               folder.string() + " (" + errno_text(errno) + ")";
    }
    return {};
}

}  // namespace

TraceTarget resolve_trace_target(const fs::path& trace, const fs::path& script,
                                 const fs::path& content, std::string_view what) {
    std::error_code ec;
    const fs::path target = resolved(trace, ec);
    if (ec)
        return {{},
                "expected a usable file path, found one that cannot be resolved (" + ec.message() +
                    ")"};
    if (std::string p = kind_problem(target); !p.empty()) return {{}, std::move(p)};
    if (fs::equivalent(target, script, ec))
        return {{}, "expected a file other than the session script, found the script itself"};
    const fs::path folder = resolved(content, ec);
    if (!ec && is_within(target, folder)) {
        return {{},
                "expected a file outside the content folder " + folder.string() +
                    ", found one inside it"};
    }
    if (std::string p = folder_problem(target.parent_path(), what); !p.empty())
        return {{}, std::move(p)};
    return {target, {}};
}

TraceWriter::TraceWriter(fs::path target, std::uint64_t max_bytes)
    : target_(std::move(target)), max_bytes_(max_bytes) {
    fd_ = create_temporary_beside(target_, temporary_);
    if (fd_ < 0) {
        throw std::runtime_error("cannot create the trace's temporary file " + temporary_.string() +
                                 ": " + errno_text(errno));
    }
}

TraceWriter::~TraceWriter() {
    if (finished_) return;
    close_file();
    std::error_code ec;
    fs::remove(temporary_, ec);
}

void TraceWriter::close_file() {
    if (fd_ < 0) return;
    if (::close(fd_) != 0 && problem_.empty())
        problem_ = "writing the trace " + temporary_.string() + " failed: " + errno_text(errno);
    fd_ = -1;
}

bool TraceWriter::room_for(std::size_t bytes) {
    if (failed()) return false;
    collected_ += bytes;
    if (collected_ <= max_bytes_ - written_) return true;
    problem_ = "the trace " + target_.string() + " would pass its cap of " +
               std::to_string(max_bytes_) + " bytes; no trace is kept";
    return false;
}

void TraceWriter::write(std::string_view bytes) {
    collected_ = 0;
    if (failed()) return;
    if (bytes.size() > max_bytes_ - written_) {
        problem_ = "the trace " + target_.string() + " would pass its cap of " +
                   std::to_string(max_bytes_) + " bytes; no trace is kept";
        return;
    }
    written_ += bytes.size();
    while (!bytes.empty()) {
        const ::ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            problem_ = "writing the trace " + temporary_.string() +
                       " failed: " + errno_text(n < 0 ? errno : EIO);
            return;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

void TraceWriter::end_frame(std::uint64_t frame, double time, int scene) {
    if (failed()) {  // nothing more is written: drop what the frame collected
        for (auto* texts : {&events_, &activated_, &deactivated_, &destroyed_, &log_, &urls_})
            texts->clear();
        started_.clear();
        ended_.clear();
        errors_.clear();
        expectations_.clear();
        refused_.clear();
        values_ = Line::object();
        collected_ = 0;
        failed_check_ = false;
        last_marks_ = {};
        return;
    }
    // A scene switch is a mark; the first scene's load is the run's start.
    last_marks_ = {.event = !events_.empty() || (last_scene_ && *last_scene_ != scene),
                   .failure = !errors_.empty() || !refused_.empty() || failed_check_};
    last_scene_ = scene;
    failed_check_ = false;
    Line line = {
        {"frame", frame},
        {"time", time},
        {"events", take(events_)},
        {"activated", take(activated_)},
        {"deactivated", take(deactivated_)},
        {"log", take(log_)},
        {"routines_started", take(started_)},
        {"routines_ended", take(ended_)},
        {"urls", take(urls_)},
        {"scene", scene},
    };
    // The optional keys appear only in frames that have them, so traces of
    // runs without them read as they always did.
    if (!destroyed_.empty()) line["destroyed"] = take(destroyed_);
    if (!errors_.empty()) line["errors"] = take(errors_);
    if (!expectations_.empty()) line["expectations"] = take(expectations_);
    if (!refused_.empty()) line["refused"] = take(refused_);
    // Only asked-for values (--trace-values), so plain traces stay as they were.
    if (!values_.empty()) {
        line["values"] = std::move(values_);
        values_ = Line::object();
    }
    // Component text may hold broken UTF-8; the trace stays valid JSON.
    write(line.dump(-1, ' ', false, Line::error_handler_t::replace) + '\n');
}

bool TraceWriter::finish(std::string& problem) {
    close_file();
    if (failed()) {
        problem = problem_;
        return false;
    }
    std::error_code ec;
    fs::rename(temporary_, target_, ec);
    if (ec) {
        problem = "cannot move the trace into place at " + target_.string() + ": " + ec.message();
        return false;
    }
    finished_ = true;
    return true;
}

void TraceWriter::log_line(std::string_view text, bool error) {
    if (!room_for(text.size())) return;
    if (error) errors_.push_back(log_.size());
    log_.emplace_back(text);
}

void TraceWriter::expectation(int line, std::string expect, std::string seen) {
    if (!room_for(expect.size() + seen.size())) return;
    failed_check_ = failed_check_ || !seen.empty();
    Line e = {{"line", line}, {"expect", std::move(expect)}, {"passed", seen.empty()}};
    if (!seen.empty()) e["saw"] = std::move(seen);
    expectations_.push_back(std::move(e));
}

void TraceWriter::refused_input(int line, std::string text) {
    if (!room_for(text.size())) return;
    refused_.push_back({{"line", line}, {"text", std::move(text)}});
}

void TraceWriter::object_activated(const host::Object& o) {
    if (room_for(o.path_length())) activated_.push_back(o.path());
}
void TraceWriter::object_deactivated(const host::Object& o) {
    if (!room_for(o.path_length())) return;
    deactivated_.push_back(o.path());
    // An active object being destroyed is deactivated first, in its frame's
    // destroy phase (or earlier that frame, by an ancestor). A scene being
    // unloaded is no longer live: its objects end with the switch instead.
    if (o.destroyed() && o.scene().live() && room_for(o.path_length()))
        destroyed_.push_back(deactivated_.back());
}

TraceWriter::Line TraceWriter::routine(const host::Component& c, std::string_view name) {
    return {{"object", c.attached() ? c.object().path() : std::string()},
            {"component", std::string(c.type_name())},
            {"name", std::string(name)}};
}

void TraceWriter::routine_started(const host::Component& c, std::string_view name,
                                  host::RoutineId) {
    if (room_for(routine_size(c, name))) started_.push_back(routine(c, name));
}

void TraceWriter::routine_ended(const host::Component& c, std::string_view name, host::RoutineId) {
    if (room_for(routine_size(c, name))) ended_.push_back(routine(c, name));
}

std::size_t TraceWriter::routine_size(const host::Component& c, std::string_view name) {
    return (c.attached() ? c.object().path_length() : 0) + c.type_name().size() + name.size();
}

}  // namespace app
