/*
 * Records a run as text, one JSON object per frame. Callbacks append finished JSON fragments to
 * per-kind lists, end_frame joins them into a line in out_, and flush writes out_ to a temporary
 * beside the target. Only a successful finish renames that file into place; otherwise the
 * destructor removes it. A write failure, kept in problem_, makes finish fail, while a passed cap,
 * kept in cut_, stops recording but still yields a trace with a closing "truncated" line.
 * resolve_trace_target vets a path without creating anything.
 */
#include "app/session/trace_writer.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <system_error>

#include "app/session/temporary_file.hpp"

#include "host/object.hpp"
#include "host/scene.hpp"

namespace app {

namespace fs = std::filesystem;

namespace {

// Lines go to the file in blocks of about this size.
constexpr std::size_t kFlushBytes = 64u << 10;

// A JSON string as nlohmann's dump(-1, ' ', false, replace) writes it: `"`,
// `\` and control characters escaped (\b \t \n \f \r, else \u00xx), all
// else as it is. Broken UTF-8 is rare and has intricate replacement rules,
// so it goes through nlohmann itself.
void append_json_string(std::string& out, std::string_view s) {
    if (scenefile::find_invalid_utf8(s) != std::string_view::npos) {
        out += scenefile::Json(std::string(s))
                   .dump(-1, ' ', false, scenefile::Json::error_handler_t::replace);
        return;
    }
    out += '"';
    // Start of the run not yet copied. For a"b the quote at index 1 copies "a" and moves plain to
    // 2; "b" follows after the loop.
    std::size_t plain = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Unsigned, because bytes of multi-byte UTF-8 would be negative as a signed char and fall
        // below 0x20.
        const auto c = static_cast<unsigned char>(s[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        out.append(s, plain, i - plain);
        plain = i + 1;
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\r':
                out += "\\r";
                break;
            default: {
                constexpr char kHex[] = "0123456789abcdef";
                out += "\\u00";
                out += kHex[c >> 4];
                out += kHex[c & 0xf];
            }
        }
    }
    out.append(s, plain);
    out += '"';
}

template <class Integer>
void append_integer(std::string& out, Integer v) {
    // The longest 64-bit values take 20 characters, sign included, so to_chars cannot run out of
    // room.
    char buffer[24];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
    out.append(buffer, r.ptr);
}

// nlohmann's own shortest round-trip form (1.0, 0.016666666666666666,
// 1e+20), so the bytes match its dump; not finite is null.
void append_double(std::string& out, double v) {
    if (!std::isfinite(v)) {
        out += "null";
        return;
    }
    char buffer[64];
    out.append(buffer, nlohmann::detail::to_chars(buffer, buffer + sizeof buffer, v));
}

// Recurses to the root first, so names come out from the top down, as in Canvas/Panel/Skip.
// Nothing is escaped here; that happens when the path is added as a JSON string.
void append_object_path(std::string& out, const host::Object& o) {
    if (o.parent() != nullptr) {
        append_object_path(out, *o.parent());
        out += '/';
    }
    out += o.name();
}

// The absolute path with symlinks resolved wherever it exists and no
// trailing separator, so paths compare component by component.
fs::path resolved(const fs::path& p, std::error_code& ec) {
    fs::path out = fs::weakly_canonical(fs::absolute(p, ec), ec);
    // "/a/b/" ends in an empty component, which would match nothing in "/a/b/x" and make is_within
    // answer false.
    if (!out.has_filename()) out = out.parent_path();
    return out;
}

// Compares whole components, so /a/bc is not within /a/b although the text starts the same. A
// folder counts as within itself.
bool is_within(const fs::path& p, const fs::path& folder) {
    return std::mismatch(folder.begin(), folder.end(), p.begin(), p.end()).first == folder.end();
}

// Empty when the trace may replace what is at `target`.
std::string kind_problem(const fs::path& target) {
    std::error_code ec;
    // Does not follow a final link. A failure such as denied access gives file_type::none and ends
    // in the default case, where ec supplies the reason.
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
    // Creating the temporary and renaming it both change entries of this folder, which takes write
    // and search permission.
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        return "expected a writable folder for the " + std::string(what) + ", found " +
               folder.string() + " (" + errno_text(errno) + ")";
    }
    return {};
}

}  // namespace

// Returns either the resolved target with an empty problem or an empty path with the first problem
// found.
TraceTarget resolve_trace_target(const fs::path& trace, const fs::path& script,
                                 const fs::path& content, std::string_view what) {
    std::error_code ec;
    const fs::path target = resolved(trace, ec);
    if (ec)
        return {{},
                "expected a usable file path, found one that cannot be resolved (" + ec.message() +
                    ")"};
    if (std::string p = kind_problem(target); !p.empty()) return {{}, std::move(p)};
    // Compares the files themselves, so a hard link to the script is caught too. A target that
    // does not exist yet gives false and passes.
    if (fs::equivalent(target, script, ec))
        return {{}, "expected a file other than the session script, found the script itself"};
    const fs::path folder = resolved(content, ec);
    // Both sides are resolved, so a path that reaches the content folder through a link or ".." is
    // recognised.
    if (!ec && is_within(target, folder)) {
        return {{},
                "expected a file outside the content folder " + folder.string() +
                    ", found one inside it"};
    }
    if (std::string p = folder_problem(target.parent_path(), what); !p.empty())
        return {{}, std::move(p)};
    return {target, {}};
}

TraceWriter::TraceWriter(fs::path target, std::uint64_t max_bytes, std::uint64_t max_line_bytes)
    : target_(std::move(target)), max_bytes_(max_bytes), max_line_bytes_(max_line_bytes) {
    fd_ = create_temporary_beside(target_, temporary_);
    if (fd_ < 0) {
        throw std::runtime_error("cannot create the trace's temporary file " + temporary_.string() +
                                 ": " + errno_text(errno));
    }
    // A flush follows once 64 KiB are pending, so a line of up to 64 KiB more fits without
    // reallocating.
    out_.reserve(2 * kFlushBytes);
}

// Cleans up when finish was not called or returned false. After a successful rename the temporary
// name no longer belongs to this writer and must be left alone.
TraceWriter::~TraceWriter() {
    if (finished_) return;
    close_file();
    std::error_code ec;
    fs::remove(temporary_, ec);
}

// Can be called again: finish closes first, and the destructor then finds fd_ at -1.
void TraceWriter::close_file() {
    if (fd_ < 0) return;
    flush();
    // close may report a write error that write did not. Recording it keeps finish from renaming
    // the file; an earlier problem is kept as the likelier cause.
    if (::close(fd_) != 0 && problem_.empty())
        problem_ = "writing the trace " + temporary_.string() + " failed: " + errno_text(errno);
    fd_ = -1;
}

// The first reason stands, since later ones would only follow from it.
void TraceWriter::cut(std::string why) {
    if (cut_.empty()) cut_ = std::move(why);
}

// Call before adding a fragment: it bounds what a frame can hold in memory. The size is an
// estimate from unescaped text, so end_frame measures the real line again. After one refusal every
// later fragment is refused too, which is why the count is not taken back.
bool TraceWriter::room_for(std::size_t bytes) {
    if (failed() || !cut_.empty()) return false;
    collected_ += bytes;
    if (collected_ > max_line_bytes_) {
        cut("a frame's line passed its cap of " + std::to_string(max_line_bytes_) + " bytes");
        return false;
    }
    // written_ stays at or below max_bytes_, so the subtraction cannot wrap. With a cap of 1000
    // and 900 written, a frame may collect 100 bytes; 101 cut the trace.
    if (collected_ <= max_bytes_ - written_) return true;
    cut("the trace passed its cap of " + std::to_string(max_bytes_) + " bytes");
    return false;
}

// Counts the element and puts a comma before all but the first, so call it once per element, right
// before writing it and after room_for agreed.
std::string& TraceWriter::element(JsonList& list) {
    if (list.count++ > 0) list.text += ',';
    return list.text;
}

void TraceWriter::add_text(JsonList& list, std::string_view text) {
    // Two quotes and a comma.
    if (!room_for(text.size() + 3)) return;
    append_json_string(element(list), text);
}

void TraceWriter::add_object_path(JsonList& list, const host::Object& o) {
    path_.clear();
    append_object_path(path_, o);
    add_text(list, path_);
}

void TraceWriter::add_routine(JsonList& list, const host::Component& c, std::string_view name) {
    path_.clear();
    // A component without an object is recorded with an empty object path.
    if (c.attached()) append_object_path(path_, c.object());
    // The keys, braces, three pairs of quotes and the comma take 39 bytes.
    if (!room_for(path_.size() + c.type_name().size() + name.size() + 40)) return;
    std::string& out = element(list);
    out += "{\"object\":";
    append_json_string(out, path_);
    out += ",\"component\":";
    append_json_string(out, c.type_name());
    out += ",\"name\":";
    append_json_string(out, name);
    out += '}';
}

void TraceWriter::flush() {
    // A view into out_, which must not change until the loop is done.
    std::string_view bytes = out_;
    while (!bytes.empty() && !failed()) {
        const ::ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        // Interrupted before anything was written, so the same bytes are tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            problem_ = "writing the trace " + temporary_.string() +
                       " failed: " + errno_text(n < 0 ? errno : EIO);
            break;
        }
        // write may take only part of the block; the loop goes on with the rest.
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    // Emptied after a failure as well: nothing more will be written, so the bytes would only pile
    // up.
    out_.clear();
}

// Forgets the frame without writing it, its marks included. A new list needs a place here as well
// as in append_line.
void TraceWriter::drop_frame() {
    for (JsonList* list : {&events_, &activated_, &deactivated_, &destroyed_, &log_, &started_,
                           &ended_, &urls_, &errors_, &expectations_, &refused_}) {
        list->text.clear();
        list->count = 0;
    }
    values_ = Line::object();
    collected_ = 0;
    failed_check_ = false;
    last_marks_ = {};
}

// The key brings its own comma, quotes and colon. The list is left empty for the next frame, its
// text keeping its capacity.
void TraceWriter::append_list(std::string_view key, JsonList& list) {
    out_ += key;
    out_ += '[';
    out_ += list.text;
    out_ += ']';
    list.text.clear();
    list.count = 0;
}

// Builds the line and empties the lists on the way, so anything needed from their counts must be
// read before the call.
void TraceWriter::append_line(std::uint64_t frame, double time, int scene) {
    out_ += "{\"frame\":";
    append_integer(out_, frame);
    out_ += ",\"time\":";
    append_double(out_, time);
    append_list(",\"events\":", events_);
    append_list(",\"activated\":", activated_);
    append_list(",\"deactivated\":", deactivated_);
    append_list(",\"log\":", log_);
    append_list(",\"routines_started\":", started_);
    append_list(",\"routines_ended\":", ended_);
    append_list(",\"urls\":", urls_);
    out_ += ",\"scene\":";
    append_integer(out_, scene);
    // The optional keys appear only in frames that have them, so traces of
    // runs without them read as they always did.
    if (destroyed_.count > 0) append_list(",\"destroyed\":", destroyed_);
    if (errors_.count > 0) append_list(",\"errors\":", errors_);
    if (expectations_.count > 0) append_list(",\"expectations\":", expectations_);
    if (refused_.count > 0) append_list(",\"refused\":", refused_);
    // Only asked-for values (--trace-values), so plain traces stay as they were.
    if (!values_.empty()) {
        out_ += ",\"values\":";
        // Component text may hold broken UTF-8; the trace stays valid JSON.
        out_ += values_.dump(-1, ' ', false, Line::error_handler_t::replace);
        values_ = Line::object();
    }
    out_ += "}\n";
}

void TraceWriter::end_frame(std::uint64_t frame, double time, int scene) {
    if (failed() || !cut_.empty()) {  // nothing more is written: drop what the frame collected
        drop_frame();
        write_cut(" in frame " + std::to_string(frame) + "; the trace ends before it");
        return;
    }
    // A scene switch is a mark; the first scene's load is the run's start.
    const FrameMarks marks = {.event = events_.count > 0 || (last_scene_ && *last_scene_ != scene),
                              .failure = errors_.count > 0 || refused_.count > 0 || failed_check_};
    // The marks above are taken before append_line clears the lists. start lets an oversized line
    // be taken off whole, leaving earlier lines in out_ intact.
    const std::size_t start = out_.size();
    append_line(frame, time, scene);
    const std::uint64_t bytes = out_.size() - start;
    // The real size, escapes and newline included: a control character counted as one byte in
    // room_for may take six here.
    if (bytes > max_line_bytes_ || bytes > max_bytes_ - written_) {
        out_.resize(start);
        cut(bytes > max_line_bytes_
                ? "a frame's line passed its cap of " + std::to_string(max_line_bytes_) + " bytes"
                : "the trace passed its cap of " + std::to_string(max_bytes_) + " bytes");
        // cut_ is now set, so this second call takes the branch at the top: it drops the rest of
        // the frame, writes the closing line and goes no deeper.
        end_frame(frame, time, scene);
        return;
    }
    // Counts bytes still waiting in out_ too, so the cap holds whether or not they were flushed.
    written_ += bytes;
    collected_ = 0;
    failed_check_ = false;
    last_marks_ = marks;
    last_scene_ = scene;
    if (out_.size() >= kFlushBytes) flush();
}

// Writes the closing line at most once. `where` completes the reason, and its bytes are not added
// to written_.
void TraceWriter::write_cut(std::string_view where) {
    if (failed() || cut_.empty() || cut_written_) return;
    // The closing line may pass the cap by its own few bytes.
    cut_ += where;
    out_ += "{\"truncated\":";
    append_json_string(out_, cut_);
    out_ += "}\n";
    cut_written_ = true;
}

// The order matters: closing line, then flush and close, and the rename only when all of that
// succeeded. A cut trace still returns true; on false the temporary stays until the destructor
// removes it.
bool TraceWriter::finish(std::string& problem) {
    // A cut while the last frame was collected, that frame never written.
    write_cut(" in the last frame; the trace ends before it");
    close_file();
    if (failed()) {
        problem = problem_;
        return false;
    }
    // A FIFO or device put at the target since the run began is never replaced.
    if (std::string kind = output::kind_problem(target_, false); !kind.empty()) {
        problem = target_.string() + ": " + kind;
        return false;
    }
    std::error_code ec;
    // Both names are in one folder, so the rename replaces the target in one step and a reader
    // sees either the old file or the complete new one.
    fs::rename(temporary_, target_, ec);
    if (ec) {
        problem = "cannot move the trace into place at " + target_.string() + ": " + ec.message();
        return false;
    }
    finished_ = true;
    return true;
}

void TraceWriter::log_line(std::string_view text, bool error) {
    // Quotes and comma for the text, plus up to 20 digits and a comma for its index in errors_.
    if (!room_for(text.size() + 24)) return;
    // Stores the line's zero-based position in this frame's log, so it must come before
    // element(log_) raises the count: after two lines, an error is recorded as 2.
    if (error) append_integer(element(errors_), log_.count);
    append_json_string(element(log_), text);
}

void TraceWriter::expectation(int line, std::string_view expect, std::string_view seen) {
    if (!room_for(expect.size() + seen.size() + 64)) return;
    // An empty `seen` means the expectation held. One failure marks the whole frame, and the flag
    // lasts until end_frame reads it or the frame is dropped.
    failed_check_ = failed_check_ || !seen.empty();
    std::string& out = element(expectations_);
    out += "{\"line\":";
    append_integer(out, line);
    out += ",\"expect\":";
    append_json_string(out, expect);
    out += seen.empty() ? ",\"passed\":true" : ",\"passed\":false,\"saw\":";
    if (!seen.empty()) append_json_string(out, seen);
    out += '}';
}

// A refused input needs no flag of its own: a non-empty refused_ list already gives the frame its
// failure mark.
void TraceWriter::refused_input(int line, std::string_view text) {
    if (!room_for(text.size() + 32)) return;
    std::string& out = element(refused_);
    out += "{\"line\":";
    append_integer(out, line);
    out += ",\"text\":";
    append_json_string(out, text);
    out += '}';
}

void TraceWriter::object_activated(const host::Object& o) {
    add_object_path(activated_, o);
}

void TraceWriter::object_deactivated(const host::Object& o) {
    // Leaves the object's path in path_, even when there is no room for the entry; the destroyed
    // entry below reuses it.
    add_object_path(deactivated_, o);
    // An active object being destroyed is deactivated first, in its frame's
    // destroy phase (or earlier that frame, by an ancestor). A scene being
    // unloaded is no longer live: its objects end with the switch instead.
    if (o.destroyed() && o.scene().live()) add_text(destroyed_, path_);
}

// The id is not recorded, so two routines of the same name on one component look alike in the
// trace.
void TraceWriter::routine_started(const host::Component& c, std::string_view name,
                                  host::RoutineId) {
    add_routine(started_, c, name);
}

void TraceWriter::routine_ended(const host::Component& c, std::string_view name, host::RoutineId) {
    add_routine(ended_, c, name);
}

}  // namespace app
