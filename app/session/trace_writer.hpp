#pragma once
// The per-frame trace of a headless run: one JSON line per frame. It is
// written to a temporary file beside the target and renamed only when the
// run completes, so a failed run never leaves a partial trace.
//
// Each frame's line is written as text straight into a reused buffer (no
// JSON values are built for it) and the buffer goes to the file in blocks,
// so a traced frame costs little more than an untraced one. The bytes are
// those nlohmann's dump(-1) of the line as an ordered object would give.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/session/player_events.hpp"
#include "host/runtime.hpp"
#include "scenefile/json_text.hpp"

namespace app {

// What the frame a trace line was last written for holds that its report
// page may show a picture of: an event (an input, a poke, a found or lost, a
// scene switch) or a failure (an error, a failed expectation, an input that
// could not happen).
struct FrameMarks {
    bool event = false;
    bool failure = false;
    bool any() const { return event || failure; }
};

// A trace stops at this size, and a frame's line at the second, so that a
// long run cannot fill the disk nor one hostile frame the memory. At either
// cap the trace is kept up to the frame before, and its last line says where
// and why it was cut: {"truncated":"..."} (see docs/run-report.md).
inline constexpr std::uint64_t kMaxTraceBytes = std::uint64_t{2} << 30;       // 2 GiB
inline constexpr std::uint64_t kMaxTraceLineBytes = std::uint64_t{64} << 20;  // 64 MiB

// Where a trace may go: `path` is the resolved file to write, or `problem`
// says why `trace` is refused (the script, anything in the content folder,
// a directory or other non-regular file, a missing or read-only folder).
// Symlinks are followed, so the file they point at is what is judged.
struct TraceTarget {
    std::filesystem::path path;
    std::string problem;
};
// `what` names the file in the folder refusals (the report page uses the
// same rules).
TraceTarget resolve_trace_target(const std::filesystem::path& trace,
                                 const std::filesystem::path& script,
                                 const std::filesystem::path& content,
                                 std::string_view what = "trace");

// The trace is a listener of the player (see player_events.hpp): the
// frame's record goes into its line, written at end_frame().
class TraceWriter final : public PlayerEvents {
public:
    // Creates a temporary file of its own beside `target` (never an existing
    // one); throws std::runtime_error naming it and why when that fails.
    explicit TraceWriter(std::filesystem::path target, std::uint64_t max_bytes = kMaxTraceBytes,
                         std::uint64_t max_line_bytes = kMaxTraceLineBytes);
    ~TraceWriter() override;
    TraceWriter(const TraceWriter&) = delete;
    TraceWriter& operator=(const TraceWriter&) = delete;

    void frame_event(std::string_view text) override { add_text(events_, text); }
    // An error line is also listed by its index in "errors", so a reader
    // need not guess from the text.
    void log_line(std::string_view text, bool error) override;
    void url(std::string_view url) override { add_text(urls_, url); }
    void expectation(int line, std::string_view expect, std::string_view seen) override;
    void refused_input(int line, std::string_view text) override;
    void value(const std::string& name, const scenefile::Json& v) override { values_[name] = v; }

    // Writes the frame's line and starts collecting the next one.
    void end_frame(std::uint64_t frame, double time, int scene) override;
    // The marks of the line end_frame() wrote last (none once the trace
    // failed or was cut).
    const FrameMarks& last_marks() const { return last_marks_; }
    // True once a write failed; nothing more is written and finish() reports
    // why. A trace cut at its cap has not failed: the run goes on untraced.
    bool failed() const override { return !problem_.empty(); }
    // Why the trace was cut at a cap ("" while it was not); its last line
    // says the same.
    const std::string& truncation() const { return cut_; }
    // Moves the trace into place (a cut one too); false (and the reason)
    // when that fails.
    bool finish(std::string& problem);

    const std::filesystem::path& temporary() const { return temporary_; }

private:
    void object_activated(const host::Object& o) override;
    void object_deactivated(const host::Object& o) override;
    void routine_started(const host::Component& c, std::string_view name, host::RoutineId) override;
    void routine_ended(const host::Component& c, std::string_view name, host::RoutineId) override;

    // The escaped elements of one list of the frame being collected; its
    // text keeps its capacity from frame to frame.
    struct JsonList {
        std::string text;
        std::size_t count = 0;
    };
    // Counts `bytes` towards the frame being collected; false (and the trace
    // cut) once a cap would be passed, so a hostile scene is stopped while
    // its frame is collected rather than after a huge line is built.
    bool room_for(std::size_t bytes);
    void cut(std::string why);
    // Ends a cut trace with the line that says why, `where` added to it.
    void write_cut(std::string_view where);
    // Starts the next element of `list` and counts what it adds.
    std::string& element(JsonList& list);
    void add_text(JsonList& list, std::string_view text);
    void add_object_path(JsonList& list, const host::Object& o);
    void add_routine(JsonList& list, const host::Component& c, std::string_view name);
    void append_line(std::uint64_t frame, double time, int scene);
    void append_list(std::string_view key, JsonList& list);
    void drop_frame();
    void flush();
    void close_file();

    using Line = nlohmann::ordered_json;  // keys in the documented order

    std::filesystem::path target_;
    std::filesystem::path temporary_;
    int fd_ = -1;
    std::uint64_t max_bytes_;
    std::uint64_t max_line_bytes_;
    std::uint64_t written_ = 0;    // bytes of whole lines, in the file or in out_
    std::uint64_t collected_ = 0;  // at least this many bytes wait in the current frame
    std::string problem_;
    std::string cut_;           // why the trace was cut, once it was
    bool cut_written_ = false;  // its closing line is written
    bool finished_ = false;
    std::string out_;   // whole lines not yet in the file
    std::string path_;  // an object's path, built in place
    JsonList events_, activated_, deactivated_, destroyed_, log_, started_, ended_, urls_, errors_,
        expectations_, refused_;
    Line values_ = Line::object();
    bool failed_check_ = false;  // an expectation of this frame failed
    FrameMarks last_marks_;
    std::optional<int> last_scene_;
};

}  // namespace app
