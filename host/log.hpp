#pragma once
// The host's debug log. Lines stream to the registered sinks as they are
// written; nothing is kept unless a caller asks for a bounded capture, so a
// run of millions of frames stays flat.

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

enum class LogLevel { Info, Error };

struct LogLine {
    std::uint64_t frame = 0;
    double time = 0.0;
    LogLevel level = LogLevel::Info;
    std::string text;
};

class Log {
public:
    using Sink = std::function<void(const LogLine&)>;

    void info(std::string_view text) { write(LogLevel::Info, text); }
    void error(std::string_view text) { write(LogLevel::Error, text); }
    void write(LogLevel level, std::string_view text);

    // Returns an id for remove_sink.
    int add_sink(Sink sink);
    void remove_sink(int id);

    // Keeps the last `max_lines` lines in memory (0 turns capture off).
    void capture(std::size_t max_lines);
    const std::deque<LogLine>& captured() const { return captured_; }
    std::size_t count(std::string_view text) const;  // among captured lines

    std::uint64_t lines_written() const { return written_; }
    std::uint64_t errors_written() const { return errors_; }

    // The runtime stamps each line with the current frame and time.
    void set_clock(std::uint64_t frame, double time) {
        frame_ = frame;
        time_ = time;
    }

private:
    struct SinkEntry {
        int id;
        Sink sink;
    };
    std::vector<SinkEntry> sinks_;
    int next_sink_id_ = 1;
    std::deque<LogLine> captured_;
    std::size_t capture_max_ = 0;
    std::uint64_t written_ = 0;
    std::uint64_t errors_ = 0;
    std::uint64_t frame_ = 0;
    double time_ = 0.0;
};

// "[frame 12 0.200s] text\n": how log lines read, and what narration beside
// them must look like.
std::string stamped_line(std::uint64_t frame, double time, std::string_view text);

// A sink that prints stamped lines to stderr.
Log::Sink stderr_sink();

}  // namespace host
