#pragma once
// The per-frame trace of a headless run: one JSON line per frame. It is
// written to a temporary file beside the target and renamed only when the
// run completes, so a failed run never leaves a partial trace.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// Past this a trace is refused: a long run must not fill the disk.
inline constexpr std::uint64_t kMaxTraceBytes = std::uint64_t{2} << 30;  // 2 GiB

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

class TraceWriter final : public host::RuntimeListener {
public:
    // Creates a temporary file of its own beside `target` (never an existing
    // one); throws std::runtime_error naming it and why when that fails.
    explicit TraceWriter(std::filesystem::path target, std::uint64_t max_bytes = kMaxTraceBytes);
    ~TraceWriter() override;
    TraceWriter(const TraceWriter&) = delete;
    TraceWriter& operator=(const TraceWriter&) = delete;

    void event(std::string text) {
        if (room_for(text.size())) events_.push_back(std::move(text));
    }
    // An error line is also listed by its index in "errors", so a reader
    // need not guess from the text.
    void log_line(std::string_view text, bool error = false);
    void url(std::string_view url) {
        if (room_for(url.size())) urls_.emplace_back(url);
    }
    // An expectation checked this frame at script line `line`: `seen` is
    // empty when it held, else what was seen instead.
    void expectation(int line, std::string expect, std::string seen);
    // An input that could not happen, with the text printed for it.
    void refused_input(int line, std::string text);
    // A value recorded this frame under `name` ("field Canvas/Logo#Image.fillAmount").
    void value(const std::string& name, const scenefile::Json& v) { values_[name] = v; }

    // Writes the frame's line and starts collecting the next one.
    void end_frame(std::uint64_t frame, double time, int scene);
    // The marks of the line end_frame() wrote last (none once the trace failed).
    const FrameMarks& last_marks() const { return last_marks_; }
    // True once a write failed or the trace reached its cap; nothing more is
    // written and finish() reports why.
    bool failed() const { return !problem_.empty(); }
    // Moves the trace into place; false (and the reason) when that fails.
    bool finish(std::string& problem);

    const std::filesystem::path& temporary() const { return temporary_; }

private:
    void object_activated(const host::Object& o) override;
    void object_deactivated(const host::Object& o) override;
    void routine_started(const host::Component& c, std::string_view name, host::RoutineId) override;
    void routine_ended(const host::Component& c, std::string_view name, host::RoutineId) override;

    void write(std::string_view bytes);
    // Counts `bytes` towards the frame being collected; false (and the trace
    // failed) once the cap would be passed, so a hostile scene is stopped
    // while its frame is collected rather than after a huge line is built.
    bool room_for(std::size_t bytes);
    void close_file();

    using Line = nlohmann::ordered_json;  // keys in the documented order
    static Line routine(const host::Component& c, std::string_view name);
    static std::size_t routine_size(const host::Component& c, std::string_view name);

    std::filesystem::path target_;
    std::filesystem::path temporary_;
    int fd_ = -1;
    std::uint64_t max_bytes_;
    std::uint64_t written_ = 0;
    std::uint64_t collected_ = 0;  // at least this many bytes wait in the current frame
    std::string problem_;
    bool finished_ = false;
    std::vector<std::string> events_, activated_, deactivated_, destroyed_, log_, urls_;
    std::vector<Line> started_, ended_, expectations_, refused_;
    std::vector<std::size_t> errors_;
    Line values_ = Line::object();
    bool failed_check_ = false;  // an expectation of this frame failed
    FrameMarks last_marks_;
    std::optional<int> last_scene_;
};

}  // namespace app
