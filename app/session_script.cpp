/*
 * Reads the script text line by line into a list of timed commands plus an optional fps, seed and
 * end. Each line is split into tokens, then a LineParser picks a rule by the first word and, on a
 * timed line, by its verb. A line that breaks a rule adds one error with its number, leaves the
 * script as it was, and reading goes on, so one pass can report the mistakes of many lines. Some
 * checks depend on earlier lines: settings precede commands, times do not decrease, and nothing
 * follows the end. describe() turns a command back into text for messages.
 */
#include "app/session_script.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace app {

namespace {

// `text` is what the parser works with: the enclosing quotes are gone and escapes are resolved.
// `quoted` keeps the one difference that still matters, that a quoted "==" does not start a JSON
// value.
struct Token {
    std::string text;
    std::size_t begin = 0;  // offset in the line
    bool quoted = false;
};

// When `problem` is not empty the split stopped there, and `items` holds only the tokens before
// it.
struct Tokens {
    std::vector<Token> items;
    std::size_t content_end = 0;  // where a trailing comment starts, or the line's end
    std::string problem;
};

// Where a trailing comment starts in a JSON value: a '#' after a blank,
// outside strings; or the end.
std::size_t json_value_end(std::string_view line, std::size_t from) {
    // `from` must be at least 1, because the character before a '#' is examined; a value comes
    // after "==", so that holds. In `"a # b" # note` the first '#' is inside the string and is
    // passed over, and the second ends the value. In `[1]#x` no blank comes before the '#', so it
    // stays in the value and the JSON parser refuses it.
    bool in_string = false;
    for (std::size_t i = from; i < line.size(); ++i) {
        const char c = line[i];
        if (in_string) {
            if (c == '\\') {
                // Skips the escaped character, so that \" does not end the string. If the
                // backslash is the last character, the loop simply ends.
                ++i;
            } else if (c == '"') {
                in_string = false;
            }
        } else if (c == '"') {
            in_string = true;
        } else if (c == '#' && (line[i - 1] == ' ' || line[i - 1] == '\t')) {
            return i;
        }
    }
    return line.size();
}

// Splits on blanks. A token starting with '"' runs to the closing quote
// (escapes \" and \\); a token starting with '#' begins a comment. After a
// "==" token the rest of the line is one raw token (a JSON value).
Tokens tokenize(std::string_view line) {
    Tokens out;
    out.content_end = line.size();
    std::size_t i = 0;
    // '\r' counts as a blank, so the carriage return left at the end of each line of a CRLF file
    // disappears.
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (i < line.size()) {
        if (blank(line[i])) {
            ++i;
            continue;
        }
        // Only a '#' at the start of a token begins a comment. Inside one, as in Door#Button, it
        // is ordinary text, which the PATH#Type form needs.
        if (line[i] == '#') {
            out.content_end = i;
            break;
        }
        Token t;
        t.begin = i;
        // The value is taken raw because JSON has blanks and quotes of its own: `[1, 2]` must stay
        // one token. A quoted "==" is plain text, so a log text of "==" does not trigger this.
        if (!out.items.empty() && !out.items.back().quoted && out.items.back().text == "==") {
            out.content_end = json_value_end(line, i);
            t.text = std::string(line.substr(i, out.content_end - i));
            while (!t.text.empty() && blank(t.text.back()))
                t.text.pop_back();
            out.items.push_back(std::move(t));
            // The value reaches to the end of the line, so it is the last token. expect_field()
            // counts on this for its total of seven.
            break;
        }
        if (line[i] == '"') {
            // An empty pair of quotes still yields a token, with empty text, so the token counts
            // checked later stay right.
            t.quoted = true;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                const char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                if (c == '\\') {
                    // The length is tested first, since a backslash may be the last character of
                    // the line. Other escapes, such as \n, are refused rather than taken
                    // literally.
                    if (i >= line.size() || (line[i] != '"' && line[i] != '\\')) {
                        out.problem = "only \\\" and \\\\ escapes are allowed in quotes";
                        return out;
                    }
                    t.text += line[i++];
                } else {
                    t.text += c;
                }
            }
            if (!closed) {
                out.problem = "a quote is not closed";
                return out;
            }
            // Without this, `"a"b` would quietly become two tokens.
            if (i < line.size() && !blank(line[i])) {
                out.problem = "expected a blank after the closing quote";
                return out;
            }
        } else {
            // A quote in the middle of a bare token is an ordinary character; it has meaning only
            // at the start.
            while (i < line.size() && !blank(line[i]))
                t.text += line[i++];
        }
        out.items.push_back(std::move(t));
    }
    return out;
}

// The whole text has to be the number: "12x", an empty text, a leading blank or '+', and a value
// too large for T all give nullopt. For an unsigned T a minus sign is refused too. For floating
// types from_chars accepts "inf" and "nan", so callers must test for finite values themselves.
template <class T>
std::optional<T> parse_number(std::string_view s) {
    T v{};
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc{} || end != s.data() + s.size()) return std::nullopt;
    return v;
}

// Authored text quoted in a message, cut so a huge token cannot make a huge line.
std::string quoted_text(std::string_view text) {
    return "\"" + scenefile::utf8_prefix(text, 100) + "\"";
}

// Keys are known by lower-case names; "SPACE" or "" would silently press nothing.
bool is_key_name(std::string_view name) {
    const auto allowed = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    };
    return !name.empty() && std::all_of(name.begin(), name.end(), allowed);
}

}  // namespace

// `problem` is written only on failure; on success it keeps what the caller had in it.
std::optional<int> parse_fps(std::string_view text, std::string& problem) {
    const auto fps = parse_number<int>(text);
    if (fps && *fps >= 1 && *fps <= kMaxScriptFps) return fps;
    problem = "expected a whole number of frames per second from 1 to " +
              std::to_string(kMaxScriptFps) + ", found " + quoted_text(text);
    return std::nullopt;
}

// The full 64-bit range is valid, so the only texts refused are those that are not whole numbers
// or do not fit.
std::optional<std::uint64_t> parse_seed(std::string_view text, std::string& problem) {
    const auto seed = parse_number<std::uint64_t>(text);
    if (seed) return seed;
    problem = "expected a whole number seed from 0 to " +
              std::to_string(std::numeric_limits<std::uint64_t>::max()) + ", found " +
              quoted_text(text);
    return std::nullopt;
}

namespace {

// Handles one line and is then discarded. What must be remembered between lines, such as the last
// time or whether the end was seen, is read from the ScriptParse it writes to.
class LineParser {
public:
    LineParser(std::string_view line, int number, ScriptParse& out)
        : line_(line), number_(number), out_(out) {}

    void run() {
        Tokens t = tokenize(line_);
        if (!t.problem.empty()) return fail(t.problem);
        tokens_ = std::move(t.items);
        // Blank and comment lines leave here, before the test for "end", so they may still follow
        // it. A second "end" is caught by that test.
        if (tokens_.empty()) return;
        if (out_.script.end) return fail("nothing may follow \"end\"");
        const std::string& head = word(0);
        if (head == "fps") return setting_fps();
        if (head == "seed") return setting_seed();
        if (head == "at") return timed();
        if (head == "end") return end();
        fail("expected \"fps\", \"seed\", \"at\" or \"end\", found \"" + head + "\"");
    }

private:
    // Does not check the index, so callers must have checked the number of tokens first.
    const std::string& word(std::size_t i) const { return tokens_[i].text; }

    void fail(std::string message) { out_.errors.push_back({number_, std::move(message)}); }

    // Reports the error itself, so a caller that gets false must return without another fail(), or
    // the line would be reported twice.
    bool arity(std::size_t n, std::string_view usage) {
        if (tokens_.size() == n) return true;
        fail("expected \"" + std::string(usage) + "\"");
        return false;
    }

    // Looks at the commands accepted so far; an "at" line that was refused does not count.
    bool before_timed(std::string_view what) {
        if (out_.script.commands.empty()) return true;
        fail("\"" + std::string(what) + "\" must come before the first \"at\"");
        return false;
    }

    void setting_fps() {
        // The || stops at the first test that fails, which keeps it to one error per line.
        if (!arity(2, "fps N") || !before_timed("fps")) return;
        if (out_.script.fps) return fail("\"fps\" is given twice");
        std::string problem;
        const auto fps = parse_fps(word(1), problem);
        if (!fps) return fail(std::move(problem));
        out_.script.fps = *fps;
    }

    void setting_seed() {
        if (!arity(2, "seed N") || !before_timed("seed")) return;
        // The seed is optional, so a given seed of 0 is told apart from none at all, and a repeat
        // after "seed 0" is still refused.
        if (out_.script.seed) return fail("\"seed\" is given twice");
        std::string problem;
        const auto seed = parse_seed(word(1), problem);
        if (!seed) return fail(std::move(problem));
        out_.script.seed = *seed;
    }

    // Shared by "at" and "end", so the end cannot lie before the last command either. Equal times
    // are allowed and keep their order in the file. After "at 2", a line "at 1.5" is refused with
    // "1.5 comes after 2".
    std::optional<double> time_at(std::size_t i) {
        auto t = parse_number<double>(word(i));
        // The test for a finite value is needed for NaN, which is neither below 0 nor above the
        // limit and would pass the other two.
        if (!t || !std::isfinite(*t) || *t < 0.0 || *t > kMaxScriptTime) {
            fail("expected a time in seconds from 0 to " +
                 std::to_string(static_cast<int>(kMaxScriptTime)) + ", found \"" + word(i) + "\"");
            return std::nullopt;
        }
        const double previous =
            out_.script.commands.empty() ? 0.0 : out_.script.commands.back().time;
        if (*t < previous) {
            fail("times must not go backwards: " + word(i) + " comes after " +
                 tokens_time(previous));
            return std::nullopt;
        }
        return t;
    }

    // to_chars gives the shortest text that reads back as the same number, so 2.0 prints as "2"
    // and not "2.000000". For a double that fits easily in 32 characters, so the error code is not
    // looked at.
    static std::string tokens_time(double t) {
        char buffer[32];
        const auto r = std::to_chars(buffer, buffer + sizeof buffer, t);
        return std::string(buffer, r.ptr);
    }

    // The time and its line are set together, because last_time() and last_line() must speak of
    // the same line.
    void end() {
        if (!arity(2, "end T")) return;
        if (auto t = time_at(1)) {
            out_.script.end = *t;
            out_.script.end_line = number_;
        }
    }

    void timed() {
        // Three tokens are enough to read the time and the verb; each verb then checks its own
        // count and can name its own usage.
        if (tokens_.size() < 3) return fail("expected \"at T COMMAND ...\"");
        auto time = time_at(1);
        if (!time) return;
        ScriptCommand c;
        c.line = number_;
        c.time = *time;
        const std::string& verb = word(2);
        bool ok = false;
        if (verb == "click") {
            ok = simple(c, CommandKind::Click, "at T click PATH");
        } else if (verb == "found") {
            ok = simple(c, CommandKind::Found, "at T found TARGET");
        } else if (verb == "lost") {
            ok = simple(c, CommandKind::Lost, "at T lost TARGET");
        } else if (verb == "key") {
            ok = key(c);
        } else if (verb == "drag") {
            ok = drag(c);
        } else if (verb == "expect") {
            ok = expect(c);
        } else {
            fail("expected click, found, lost, key, drag or expect, found \"" + verb + "\"");
        }
        // The command is built apart and added only when complete. A refused line therefore leaves
        // nothing half filled, and its time does not become the one later lines are compared with.
        if (ok) out_.script.commands.push_back(std::move(c));
    }

    // For the verbs with a single operand. A path with blanks has to be quoted in the script to
    // arrive as one token.
    bool simple(ScriptCommand& c, CommandKind kind, std::string_view usage) {
        if (!arity(4, usage)) return false;
        c.kind = kind;
        c.path = word(3);
        return true;
    }

    // The key's name goes into `path`, where the player reads it. It is checked here since a
    // misspelt form such as "SPACE" would otherwise pass unnoticed.
    bool key(ScriptCommand& c) {
        if (!arity(5, "at T key K down|up")) return false;
        if (word(4) != "down" && word(4) != "up") {
            fail("expected \"down\" or \"up\", found \"" + word(4) + "\"");
            return false;
        }
        if (!is_key_name(word(3))) {
            fail(
                "expected a key name of lower-case letters, digits and \"_\" (\"space\", "
                "\"a\", \"left_shift\"), found " +
                quoted_text(word(3)));
            return false;
        }
        c.kind = CommandKind::Key;
        c.path = word(3);
        c.down = word(4) == "down";
        return true;
    }

    bool drag(ScriptCommand& c) {
        if (!arity(8, "at T drag PATH DX DY frames N") || word(6) != "frames") {
            // arity() has already reported a wrong count. With 8 tokens it reported nothing, so
            // the missing word "frames" still needs its message.
            if (tokens_.size() == 8) fail("expected \"at T drag PATH DX DY frames N\"");
            return false;
        }
        auto dx = parse_number<float>(word(4));
        auto dy = parse_number<float>(word(5));
        auto frames = parse_number<int>(word(7));
        // "inf" and "nan" parse as floats, and the player would pass them on to the drag handlers.
        if (!dx || !dy || !std::isfinite(*dx) || !std::isfinite(*dy)) {
            fail("expected finite pixel distances DX DY, found \"" + word(4) + " " + word(5) +
                 "\"");
            return false;
        }
        // The lower bound protects the player, which divides the distance by this number.
        if (!frames || *frames < 1 || *frames > kMaxDragFrames) {
            fail("expected a frame count from 1 to " + std::to_string(kMaxDragFrames) +
                 ", found \"" + word(7) + "\"");
            return false;
        }
        c.kind = CommandKind::Drag;
        c.path = word(3);
        c.dx = *dx;
        c.dy = *dy;
        c.frames = *frames;
        return true;
    }

    bool expect(ScriptCommand& c) {
        if (tokens_.size() < 4) {
            fail(
                "expected \"at T expect active|inactive|enabled|disabled|field|log|url|scene "
                "...\"");
            return false;
        }
        const std::string& what = word(3);
        if (what == "active" || what == "inactive") {
            if (!arity(5, "at T expect " + what + " PATH")) return false;
            c.kind = what == "active" ? CommandKind::ExpectActive : CommandKind::ExpectInactive;
            c.path = word(4);
            return true;
        }
        if (what == "enabled" || what == "disabled") {
            if (!arity(5, "at T expect " + what + " PATH#Type")) return false;
            const std::string& target = word(4);
            // The last '#' separates the type, so a path may contain one itself: "Shelf#2#Button"
            // gives the path "Shelf#2" and the type "Button". A '#' at either end would leave the
            // path or the type empty and is refused.
            const std::size_t hash = target.rfind('#');
            if (hash == std::string::npos || hash == 0 || hash + 1 == target.size()) {
                fail("expected PATH#Type, found \"" + target + "\"");
                return false;
            }
            c.kind = what == "enabled" ? CommandKind::ExpectEnabled : CommandKind::ExpectDisabled;
            c.path = target.substr(0, hash);
            c.type = target.substr(hash + 1);
            return true;
        }
        if (what == "field") return expect_field(c);
        if (what == "log") {
            if (!arity(7, "at T expect log \"TEXT\" count N") || word(5) != "count") {
                // Same pattern as in drag(): only when the count was right is the wrong word still
                // unreported.
                if (tokens_.size() == 7) fail("expected \"at T expect log \\\"TEXT\\\" count N\"");
                return false;
            }
            auto n = parse_number<std::int64_t>(word(6));
            // 0 is allowed and useful: it states that the text has not been logged up to that
            // time.
            if (!n || *n < 0) {
                fail("expected a count of at least 0, found \"" + word(6) + "\"");
                return false;
            }
            c.kind = CommandKind::ExpectLog;
            c.text = word(4);
            c.count = *n;
            return true;
        }
        if (what == "url") {
            if (!arity(5, "at T expect url \"URL\"")) return false;
            c.kind = CommandKind::ExpectUrl;
            c.text = word(4);
            return true;
        }
        if (what == "scene") {
            if (!arity(5, "at T expect scene N")) return false;
            // Read as an int although `count` is wider, so an index too large for an int is
            // refused here.
            auto n = parse_number<int>(word(4));
            if (!n || *n < 0) {
                fail("expected a build index of at least 0, found \"" + word(4) + "\"");
                return false;
            }
            c.kind = CommandKind::ExpectScene;
            c.count = *n;
            return true;
        }
        fail("expected active, inactive, enabled, disabled, field, log, url or scene, found \"" +
             what + "\"");
        return false;
    }

    // A full line has seven tokens, the value being the last. The checks go from the overall form
    // to the target and then the value, so the author hears of the outermost mistake first.
    bool expect_field(ScriptCommand& c) {
        constexpr std::string_view usage = "at T expect field PATH#Type.field == VALUE";
        if (tokens_.size() < 7 || word(5) != "==") {
            fail("expected \"" + std::string(usage) + "\"");
            return false;
        }
        const std::string& target = word(4);
        const std::size_t hash = target.rfind('#');
        // The dot is searched from the '#' on, because the path may contain dots. In
        // "Door.v2#Door.open" the '#' is at 7 and the dot at 12, which gives the path "Door.v2",
        // the type "Door" (12 - 7 - 1 = 4 characters) and the field "open".
        const std::size_t dot =
            hash == std::string::npos ? std::string::npos : target.find('.', hash);
        if (hash == std::string::npos || hash == 0 || dot == std::string::npos || dot == hash + 1 ||
            dot + 1 == target.size()) {
            fail("expected PATH#Type.field, found \"" + target + "\"");
            return false;
        }
        // A bare "==" makes the rest of the line one token, so more than seven can only come from
        // a quoted "==", after which the value was split at its blanks.
        if (tokens_.size() != 7) {
            fail("expected \"" + std::string(usage) + "\"");
            return false;
        }
        const std::string& value = word(6);
        // The same limits as content files (nesting, UTF-8).
        scenefile::Diagnostics problems;
        // Whether the type and field exist is not known here; validate_script() checks that
        // against the registry.
        auto parsed = scenefile::parse_json_text(value, "", problems);
        if (!parsed) {
            // The parser's reason (nesting, NaN, overflow) is what the author needs.
            const std::string why =
                problems.empty() ? std::string() : ": " + problems.items().front().message;
            fail("expected a JSON value after \"==\", found " + quoted_text(value) + why);
            return false;
        }
        c.value = std::move(*parsed);
        c.kind = CommandKind::ExpectField;
        c.path = target.substr(0, hash);
        c.type = target.substr(hash + 1, dot - hash - 1);
        c.field = target.substr(dot + 1);
        return true;
    }

    std::string_view line_;
    int number_;
    ScriptParse& out_;
    std::vector<Token> tokens_;
};

}  // namespace

// Decides which of the player's two passes handles a command. A new expectation missing from this
// list would be treated as an event, which perform() ignores, and so would never be checked.
bool is_expectation(CommandKind kind) {
    switch (kind) {
        case CommandKind::ExpectActive:
        case CommandKind::ExpectInactive:
        case CommandKind::ExpectEnabled:
        case CommandKind::ExpectDisabled:
        case CommandKind::ExpectField:
        case CommandKind::ExpectLog:
        case CommandKind::ExpectUrl:
        case CommandKind::ExpectScene:
            return true;
        default:
            return false;
    }
}

// An explicit end takes precedence and is never earlier than the last command, so it can only
// lengthen the run. An empty script gives 0, for which the player still runs one frame.
double SessionScript::last_time() const {
    if (end) return *end;
    return commands.empty() ? 0.0 : commands.back().time;
}

// Follows the same choice as last_time(). Lines count from 1, so 0 means that there is no such
// line.
int SessionScript::last_line() const {
    if (end) return end_line;
    return commands.empty() ? 0 : commands.back().line;
}

ScriptParse parse_session_script(std::string_view text) {
    ScriptParse out;
    int number = 0;
    std::size_t start = 0;
    // After a final newline `start` equals the size. substr() accepts that and gives one last
    // empty line, which has no tokens and adds nothing.
    while (start <= text.size()) {
        const std::size_t newline = text.find('\n', start);
        const std::string_view line = text.substr(
            start, newline == std::string_view::npos ? std::string_view::npos : newline - start);
        // Counts every line, blank and refused ones too, so the numbers match what an editor
        // shows.
        ++number;
        // Tested before splitting, so that the paths and texts stored in commands are valid UTF-8.
        // Checking line by line is sound, as a newline byte cannot be part of a longer UTF-8
        // sequence.
        if (scenefile::find_invalid_utf8(line) != std::string_view::npos) {
            out.errors.push_back({number, "expected UTF-8 text, found an invalid byte sequence"});
        } else if (line.find('\0') != std::string_view::npos) {
            out.errors.push_back({number, "expected text, found a NUL byte"});
        } else {
            LineParser(line, number, out).run();
        }
        if (newline == std::string_view::npos) break;
        start = newline + 1;
    }
    return out;
}

// Used for the narration and for failure messages. Each expectation must begin with "expect ",
// since the player's check() cuts off that many characters without looking.
std::string describe(const ScriptCommand& c) {
    const auto quoted = [](const std::string& s) {
        // Writing the text as a JSON string escapes quotes and control characters, which keeps the
        // description on one line.
        return scenefile::Json(s).dump(-1, ' ', false, scenefile::Json::error_handler_t::replace);
    };
    switch (c.kind) {
        case CommandKind::Click:
            return "click " + c.path;
        case CommandKind::Found:
            return "found " + c.path;
        case CommandKind::Lost:
            return "lost " + c.path;
        case CommandKind::Key:
            return "key " + c.path + (c.down ? " down" : " up");
        case CommandKind::Drag:
            return "drag " + c.path + " " + scenefile::Json(c.dx).dump() + " " +
                   scenefile::Json(c.dy).dump() + " frames " + std::to_string(c.frames);
        case CommandKind::ExpectActive:
            return "expect active " + c.path;
        case CommandKind::ExpectInactive:
            return "expect inactive " + c.path;
        case CommandKind::ExpectEnabled:
            return "expect enabled " + c.path + "#" + c.type;
        case CommandKind::ExpectDisabled:
            return "expect disabled " + c.path + "#" + c.type;
        case CommandKind::ExpectField:
            return "expect field " + c.path + "#" + c.type + "." + c.field +
                   " == " + c.value.dump(-1, ' ', false, scenefile::Json::error_handler_t::replace);
        case CommandKind::ExpectLog:
            return "expect log " + quoted(c.text) + " count " + std::to_string(c.count);
        case CommandKind::ExpectUrl:
            return "expect url " + quoted(c.text);
        case CommandKind::ExpectScene:
            return "expect scene " + std::to_string(c.count);
    }
    // The switch has no default, so compilers that warn about unhandled enumerators can point out
    // a new kind that was forgotten here.
    return {};
}

}  // namespace app
