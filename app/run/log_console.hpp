#pragma once
// The log and the narration as stderr shows them during a run. A run of
// identical lines in a row (the splash's "111" at each fill step) is folded
// into one line, stamped with the first of them, with the count after it:
// "[frame 30 0.500s] 111 (x20)". A line is therefore printed once the next
// different line comes or the run ends. The log itself, the trace and the
// report keep every line.

#include <cstdint>
#include <optional>
#include <ostream>
#include <streambuf>
#include <string>

#include "app/run/progress_bar.hpp"
#include "app/session/session_player.hpp"
#include "host/log.hpp"

namespace app {

class LogConsole final : public PlayerEvents {
public:
    // Lines go above `bar` (straight to its stream when it is not shown).
    explicit LogConsole(ProgressBar& bar)
        : bar_(bar), lines_buffer_(*this), lines_(&lines_buffer_) {}
    LogConsole(const LogConsole&) = delete;
    LogConsole& operator=(const LogConsole&) = delete;
    ~LogConsole() override { flush(); }

    // For host::Log::add_sink; the console must outlive the log's use of it.
    host::Log::Sink sink() {
        return [this](const host::LogLine& line) { take(line.frame, line.time, line.text); };
    }
    // A narrated event of the player.
    void event(std::uint64_t frame, double time, const std::string& text) override {
        take(frame, time, text);
    }
    // Prints the line held back, with its count.
    void flush();
    // For other lines of the run (the failed expectations): each whole line
    // goes above the bar, after the line held back.
    std::ostream& lines() { return lines_; }

private:
    void take(std::uint64_t frame, double time, const std::string& text);

    class LinesBuffer final : public std::streambuf {
    public:
        explicit LinesBuffer(LogConsole& console) : console_(console) {}

    protected:
        int_type overflow(int_type ch) override;
        std::streamsize xsputn(const char* text, std::streamsize n) override;

    private:
        LogConsole& console_;
        std::string line_;
    };

    struct Held {
        std::uint64_t frame = 0;
        double time = 0.0;
        std::string text;
        std::uint64_t count = 1;
    };
    ProgressBar& bar_;
    std::optional<Held> held_;
    LinesBuffer lines_buffer_;
    std::ostream lines_;
};

}  // namespace app
