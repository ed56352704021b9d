/*
 * Reads a trace file line by line into a RunBuilder and stops at the first problem, returning a
 * message with file and line number instead of a run. A line first tries the cheap path for quiet
 * frames; otherwise it passes the limits check, the JSON parse, the test for a closing line and
 * the shape check, in that order, before the builder sees it. Both paths share `previous`, which
 * keeps frame numbers strictly increasing across them. A closing line, if there is one, must be
 * the last.
 */
#include "app/report/report_trace.hpp"

#include <charconv>
#include <cmath>
#include <fstream>

#include "app/session/trace_writer.hpp"

namespace app {

namespace {

using scenefile::Json;

// What a trace line must hold, key by key; empty when it does.
std::string string_list_problem(const Json& line, const char* key) {
    // The key is required: a missing list is refused like one of the wrong type, while an empty
    // list passes.
    const auto it = line.find(key);
    if (it == line.end() || !it->is_array())
        return std::string("expected \"") + key + "\" as a list of texts";
    for (const Json& v : *it)
        if (!v.is_string()) return std::string("expected \"") + key + "\" to hold only texts";
    return {};
}

// An entry needs all three texts; further keys in it are ignored.
std::string routine_list_problem(const Json& line, const char* key) {
    const auto it = line.find(key);
    if (it == line.end() || !it->is_array())
        return std::string("expected \"") + key + "\" as a list of routines";
    for (const Json& r : *it) {
        if (!r.is_object()) return std::string("expected \"") + key + "\" to hold only objects";
        for (const char* k : {"object", "component", "name"}) {
            const auto v = r.find(k);
            if (v == r.end() || !v->is_string())
                return std::string("expected each of \"") + key + "\" to have a text \"" + k + "\"";
        }
    }
    return {};
}

// Checks an optional list of objects against pairs of key and JSON type. An absent list is fine,
// but an entry in a present one must have every field.
std::string entries_problem(const Json& line, const char* key,
                            std::initializer_list<std::pair<const char*, Json::value_t>> fields) {
    const auto it = line.find(key);
    if (it == line.end()) return {};  // optional keys
    if (!it->is_array()) return std::string("expected \"") + key + "\" as a list";
    for (const Json& e : *it) {
        if (!e.is_object()) return std::string("expected \"") + key + "\" to hold only objects";
        for (const auto& [k, type] : fields) {
            const auto v = e.find(k);
            // The parser stores 12 as number_unsigned and -12 as number_integer, which are
            // different types. The second test accepts both where an integer is asked for;
            // comparing types alone would refuse "line":12.
            const bool ok =
                v != e.end() && (v->type() == type ||
                                 (type == Json::value_t::number_integer && v->is_number_integer()));
            if (!ok) return std::string("expected each of \"") + key + "\" to have \"" + k + "\"";
        }
    }
    return {};
}

// Returns the first problem found, or "" when the line has the shape RunBuilder::add() relies on.
// `previous` is empty for the first frame, so a trace may start at any number.
std::string line_problem(const Json& line, const std::optional<std::uint64_t>& previous) {
    if (!line.is_object()) return "expected a JSON object per line";
    const auto frame = line.find("frame");
    // Refuses -1 and 3.0, so the reads as uint64 below are exact.
    if (frame == line.end() || !frame->is_number_unsigned())
        return "expected \"frame\" as a whole number";
    // A repeated number is refused as well: after frame 7, 7 fails and 8 or 20 passes.
    if (previous && frame->get<std::uint64_t>() <= *previous) {
        return "expected frame numbers to increase, found frame " +
               std::to_string(frame->get<std::uint64_t>()) + " after frame " +
               std::to_string(*previous);
    }
    const auto time = line.find("time");
    if (time == line.end() || !time->is_number()) return "expected \"time\" as a number";
    const auto scene = line.find("scene");
    // Unlike "frame", this admits negative numbers such as -1.
    if (scene == line.end() || !scene->is_number_integer())
        return "expected \"scene\" as a whole number";
    for (const char* key : {"events", "activated", "deactivated", "log", "urls"})
        if (std::string p = string_list_problem(line, key); !p.empty()) return p;
    for (const char* key : {"routines_started", "routines_ended"})
        if (std::string p = routine_list_problem(line, key); !p.empty()) return p;
    // From here on the keys may be absent; the lists checked above must be there even when empty.
    if (line.contains("destroyed"))
        if (std::string p = string_list_problem(line, "destroyed"); !p.empty()) return p;
    if (const auto errors = line.find("errors"); errors != line.end()) {
        if (!errors->is_array()) return "expected \"errors\" as a list of log indices";
        for (const Json& i : *errors)
            if (!i.is_number_unsigned()) return "expected \"errors\" as a list of log indices";
    }
    using T = Json::value_t;
    if (std::string p = entries_problem(
            line, "expectations",
            {{"line", T::number_integer}, {"expect", T::string}, {"passed", T::boolean}});
        !p.empty())
        return p;
    // Has to follow entries_problem(), which has established that each entry holds a boolean
    // "passed"; otherwise at() or get() could throw. A passed expectation needs no "saw".
    if (const auto checks = line.find("expectations"); checks != line.end()) {
        for (const Json& c : *checks) {
            const auto saw = c.find("saw");
            if (!c.at("passed").get<bool>() && (saw == c.end() || !saw->is_string()))
                return "expected a failed expectation to have \"saw\"";
        }
    }
    return entries_problem(line, "refused", {{"line", T::number_integer}, {"text", T::string}});
}

// Most frames of a run have nothing happen in them. Such a line, in exactly
// the form the trace writer writes it, is read without building a JSON
// value; anything else (other spacing, more keys) takes the full parse.
bool read_quiet_line(std::string_view text, QuietFrame& out) {
    // These pieces must match byte for byte, key order included. If the writer's form changes,
    // lines no longer match and take the full parse: slower, with the same checks on frame order.
    // On false, `out` may be partly filled.
    constexpr std::string_view kStart = "{\"frame\":";
    constexpr std::string_view kTime = ",\"time\":";
    constexpr std::string_view kEmpty =
        ",\"events\":[],\"activated\":[],\"deactivated\":[],\"log\":[],"
        "\"routines_started\":[],\"routines_ended\":[],\"urls\":[],\"scene\":";
    const char* at = text.data();
    const char* end = text.data() + text.size();
    // Moves `at` forward only on a match, so the calls below consume the line from left to right.
    const auto literal = [&](std::string_view l) {
        if (static_cast<std::size_t>(end - at) < l.size() || std::string_view(at, l.size()) != l)
            return false;
        at += l.size();
        return true;
    };
    // Takes "0" and "12" but not "007" or "-3". A number too large for its type fails in
    // from_chars, which sends the line to the full parse.
    const auto digits = [&](auto& value) {
        // JSON has no leading '+' and no leading zeros but 0 itself.
        if (at == end || *at < '0' || *at > '9' ||
            (*at == '0' && at + 1 < end && at[1] >= '0' && at[1] <= '9'))
            return false;
        const auto r = std::from_chars(at, end, value);
        if (r.ec != std::errc()) return false;
        at = r.ptr;
        return true;
    };
    if (!literal(kStart) || !digits(out.frame) || !literal(kTime)) return false;
    // The writer's numbers: digits, a point, digits, maybe an exponent.
    const char* time_start = at;
    // Only gathers characters that can occur in a number; from_chars judges them. For "1.2.3" it
    // stops after "1.2", so r.ptr differs from `at` and the line is not taken here.
    while (at < end && ((*at >= '0' && *at <= '9') || *at == '.' || *at == 'e' || *at == 'E' ||
                        *at == '-' || *at == '+'))
        ++at;
    // A negative time is not an error, only not handled here: the full parse accepts it.
    if (at == time_start || *time_start == '-' || *time_start == '.' || *time_start == '+')
        return false;
    const auto r = std::from_chars(time_start, at, out.time);
    if (r.ec != std::errc() || r.ptr != at || !std::isfinite(out.time)) return false;
    if (!literal(kEmpty)) return false;
    // The sign is taken off first because digits() refuses it.
    bool negative = false;
    if (at < end && *at == '-') {
        negative = true;
        ++at;
    }
    if (!digits(out.scene)) return false;
    if (negative) out.scene = -out.scene;
    // Exactly the closing brace may be left; even a trailing space sends the line to the full
    // parse.
    return at + 1 == end && *at == '}';
}

// Line ended in a newline, CutShort had bytes but no newline before the file ended, TooLong passed
// the cap, and End means nothing was left to read.
enum class LineRead { Line, CutShort, TooLong, End };

// The next line of `in` without its newline, read in pieces so that a line
// past `cap` bytes is refused without being held whole.
LineRead read_line(std::istream& in, std::string& text, std::size_t cap) {
    text.clear();
    char piece[64 * 1024];
    while (true) {
        in.getline(piece, sizeof piece);
        const auto got = static_cast<std::size_t>(in.gcount());
        // getline() sets neither flag when it meets the newline, and sets failbit without eofbit
        // when the buffer fills first. A full piece is 65535 bytes, as one byte goes to the
        // terminating null.
        const bool ended = !in.fail() && !in.eof();  // the newline was reached
        const bool full = in.fail() && !in.eof() && got == sizeof piece - 1;
        // "abc" and its newline count as 4, of which 3 are appended.
        text.append(piece, ended && got > 0 ? got - 1 : got);  // gcount counts the newline
        // Tested after each piece, so `text` exceeds the cap by less than one piece before the
        // line is refused.
        if (text.size() > cap) return LineRead::TooLong;
        if (ended) return LineRead::Line;
        // If the file ends right after a full piece, `got` is 0 but `text` is not empty, so the
        // line still counts as cut short.
        if (!full) return text.empty() && got == 0 ? LineRead::End : LineRead::CutShort;
        // Without this the failbit of the full buffer would make the next getline() fail at once.
        in.clear();
    }
}

// The closing line of a trace cut at a cap: {"truncated":"why"}.
std::optional<std::string> truncation_of(const Json& line) {
    // It must be the only key: a frame line that also has "truncated" is treated as a frame.
    if (!line.is_object() || line.size() != 1) return std::nullopt;
    const auto it = line.find("truncated");
    if (it == line.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

// Why `trace` cannot be read, or "" once `in` is open on it.
std::string open_problem(const std::filesystem::path& trace, std::ifstream& in) {
    // The error_code overloads turn a file system error into a false answer instead of an
    // exception, so it ends up in the message.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(trace, ec))
        return trace.string() + ": expected a trace file, found " +
               (std::filesystem::exists(trace, ec) ? "something else" : "no such file");
    // Binary mode keeps the bytes as they are in the file, without newline translation.
    in.open(trace, std::ios::binary);
    if (!in)
        return trace.string() + ": expected a readable trace file, found one that cannot be opened";
    return {};
}

}  // namespace

TraceRead read_trace_for_report(const std::filesystem::path& trace) {
    const std::string name = trace.string();
    std::ifstream in;
    if (std::string p = open_problem(trace, in); !p.empty()) return {std::nullopt, std::move(p)};
    RunBuilder builder;
    std::optional<std::uint64_t> previous;
    std::string text;
    int number = 0;
    bool cut = false;
    for (LineRead got; (got = read_line(in, text, kMaxTraceLineBytes)) != LineRead::End;) {
        // Counts every line, quiet ones included, so the number in a message is the line's place
        // in the file, from 1.
        ++number;
        const std::string where = name + ":" + std::to_string(number) + ": ";
        if (got == LineRead::TooLong)
            return {std::nullopt, where + "expected a line of at most " +
                                      std::to_string(kMaxTraceLineBytes) +
                                      " bytes, found a longer one"};
        // The writer ends every line; one without an end was cut short.
        if (got == LineRead::CutShort)
            return {std::nullopt, where +
                                      "expected a line ending in a newline, found the file "
                                      "ending mid-line (a truncated trace?)"};
        // Tested before the line is parsed, so whatever follows the closing line is refused, even
        // another closing line.
        if (cut)
            return {std::nullopt,
                    where + "expected the trace to end after the line that says it was cut"};
        QuietFrame quiet;
        if (read_quiet_line(text, quiet)) {
            // The quiet path never reaches line_problem(), so the order check is repeated here.
            if (previous && quiet.frame <= *previous)
                return {std::nullopt, where + "expected frame numbers to increase, found frame " +
                                          std::to_string(quiet.frame) + " after frame " +
                                          std::to_string(*previous)};
            previous = quiet.frame;
            builder.add_quiet(quiet);
            continue;
        }
        // A recursive parser must not meet a hostile depth.
        if (std::string refusal = scenefile::json_limits_refusal(text); !refusal.empty())
            return {std::nullopt, where + refusal};
        // With exceptions turned off, bad JSON comes back as a discarded value, which the next
        // test turns into a message.
        const Json line = Json::parse(text, nullptr, false);
        if (line.is_discarded())
            return {std::nullopt, where + "expected a JSON object, found text that is not JSON"};
        // Must precede line_problem(), which would refuse a closing line for lacking "frame". As
        // the first line it is refused in just that way, so a cut trace has at least one frame.
        if (std::optional<std::string> why = truncation_of(line); why && number > 1) {
            builder.add_truncation(std::move(*why));
            cut = true;
            continue;
        }
        if (std::string p = line_problem(line, previous); !p.empty())
            return {std::nullopt, where + p};
        previous = line.at("frame").get<std::uint64_t>();
        builder.add(line);
    }
    // A failed read can also come back as End. Testing bad() before the count keeps an unreadable
    // file from being reported as empty.
    if (in.bad()) return {std::nullopt, name + ": reading the trace failed"};
    if (number == 0)
        return {std::nullopt,
                name + ":1: expected a trace of at least one frame, found an empty file"};
    // Reached only when every line was accepted; a refused trace never yields a partial run.
    return {builder.finish(), {}};
}

}  // namespace app
