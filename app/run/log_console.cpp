/*
 * Holds back the latest line so that equal text in a row is counted instead of printed again. Text
 * written to the stream is cut into whole lines for the same bar, and each one releases the held
 * line first, so the output keeps the order of arrival.
 */
#include "app/run/log_console.hpp"

#include <fmt/format.h>

namespace app {

void LogConsole::take(std::uint64_t frame, double time, const std::string& text) {
    if (held_ && held_->text == text) {
        ++held_->count;
        return;
    }
    flush();
    held_ = Held{.frame = frame, .time = time, .text = text};
}

void LogConsole::flush() {
    if (!held_) return;
    const std::string text =
        held_->count > 1 ? fmt::format("{} (x{})", held_->text, held_->count) : held_->text;
    bar_.print_above(host::stamped_line(held_->frame, held_->time, text));
    held_.reset();
}

LogConsole::LinesBuffer::int_type LogConsole::LinesBuffer::overflow(int_type ch) {
    if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
    const char c = traits_type::to_char_type(ch);
    xsputn(&c, 1);
    return ch;
}

std::streamsize LogConsole::LinesBuffer::xsputn(const char* text, std::streamsize n) {
    line_.append(text, static_cast<std::size_t>(n));
    // An unfinished line waits in line_ for its newline: "a\nb" prints "a\n" and keeps "b".
    for (std::size_t end; (end = line_.find('\n')) != std::string::npos;) {
        console_.flush();
        console_.bar_.print_above(std::string_view(line_).substr(0, end + 1));
        line_.erase(0, end + 1);
    }
    return n;
}

}  // namespace app
