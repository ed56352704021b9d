/*
 * Counts each line, stamps it with the frame and time last given to set_clock, passes it to the
 * sinks in the order they were added, then keeps it if capture is on. With neither sinks nor
 * capture, only the counters move.
 */
#include "host/log.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>

#include "host/printable.hpp"

namespace host {

void Log::write(LogLevel level, std::string_view text) {
    ++written_;
    if (level == LogLevel::Error) ++errors_;
    if (sinks_.empty() && capture_max_ == 0) return;
    LogLine line{frame_, time_, level, std::string(text)};
    for (std::size_t i = 0; i < sinks_.size(); ++i)
        sinks_[i].sink(line);
    if (capture_max_ > 0) {
        // With a limit of 2 and lines a and b held, writing c drops a and leaves b, c.
        if (captured_.size() == capture_max_) captured_.pop_front();
        captured_.push_back(std::move(line));
    }
}

int Log::add_sink(Sink sink) {
    const int id = next_sink_id_++;
    sinks_.push_back({id, std::move(sink)});
    return id;
}

void Log::remove_sink(int id) {
    std::erase_if(sinks_, [id](const SinkEntry& e) { return e.id == id; });
}

void Log::capture(std::size_t max_lines) {
    // Lowering the limit drops the oldest lines at once, and 0 empties the buffer.
    capture_max_ = max_lines;
    while (captured_.size() > capture_max_)
        captured_.pop_front();
}

std::size_t Log::count(std::string_view text) const {
    return static_cast<std::size_t>(std::count_if(
        captured_.begin(), captured_.end(), [text](const LogLine& l) { return l.text == text; }));
}

std::string stamped_line(std::uint64_t frame, double time, std::string_view text) {
    // Log texts carry authored names: one log line stays one terminal line.
    return fmt::format("[frame {} {:.3f}s] {}\n", frame, time, printable(text));
}

Log::Sink stderr_sink() {
    return [](const LogLine& line) {
        std::fputs(stamped_line(line.frame, line.time, line.text).c_str(), stderr);
    };
}

}  // namespace host
