/*
 * Cuts a script line into tokens and reads those tokens as typed values. tokenize() reports a
 * malformed line through `problem` and stops there. A verb's parser then works through Args, whose
 * failing reads append an error with the line's number to a list held by reference and return
 * nothing, so the parser only has to return. number() is the exception: it records nothing and
 * leaves the message to its caller.
 */
#include "app/session/session_args.hpp"

#include <charconv>
#include <cmath>

#include "scenefile/diagnostics.hpp"

namespace app {

namespace {

// The carriage return counts as a blank, so a line with a CRLF ending leaves no stray character on
// its last word.
bool blank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// Where a trailing comment starts in a JSON value: a '#' after a blank,
// outside strings; or the end.
std::size_t json_value_end(std::string_view line, std::size_t from) {
    // tokenize() has already stopped at a token that starts with '#', so the look-behind below
    // never reads before the start of the line. In [1, "a #b"] # note, the cut falls at the second
    // '#', as the first is inside a string.
    bool in_string = false;
    for (std::size_t i = from; i < line.size(); ++i) {
        const char c = line[i];
        if (in_string) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string.
            if (c == '\\') {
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

}  // namespace

Tokens tokenize(std::string_view line,
                const std::function<bool(const std::vector<Token>&)>& raw_tail) {
    Tokens out;
    std::size_t i = 0;
    while (i < line.size()) {
        if (blank(line[i])) {
            ++i;
            continue;
        }
        // Only a '#' where a token would start begins a comment; inside a word it stays, which
        // keeps A/B#Type whole.
        if (line[i] == '#') break;
        Token t;
        // Asked before each token with the ones so far, so the caller decides where JSON begins.
        // The raw token is the last of its line. Its quotes and backslashes are left for the JSON
        // parser, and `quoted` stays false even when the value is a JSON string.
        if (raw_tail(out.items)) {
            const std::size_t end = json_value_end(line, i);
            t.text = std::string(line.substr(i, end - i));
            while (!t.text.empty() && blank(t.text.back()))
                t.text.pop_back();
            out.items.push_back(std::move(t));
            break;
        }
        if (line[i] == '"') {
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
                    // Other backslash pairs are refused rather than passed through, and so is a
                    // backslash that ends the line.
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
            // Without this, "a"b would split into two tokens with no blank between them.
            if (i < line.size() && !blank(line[i])) {
                out.problem = "expected a blank after the closing quote";
                return out;
            }
        } else {
            while (i < line.size() && !blank(line[i]))
                t.text += line[i++];
        }
        out.items.push_back(std::move(t));
    }
    return out;
}

std::string quoted_text(std::string_view text) {
    return "\"" + scenefile::utf8_prefix(text, 100) + "\"";
}

std::string json_string(const std::string& s) {
    return dump(scenefile::Json(s));
}

// Bytes that are not valid UTF-8 become the replacement character, where the default handler would
// throw. The indent of -1 keeps the value on one line.
std::string dump(const scenefile::Json& j) {
    return j.dump(-1, ' ', false, scenefile::Json::error_handler_t::replace);
}

std::string number_text(double v) {
    // The shortest form of a double takes at most 24 characters, so the buffer cannot run out and
    // the error code needs no look.
    char buffer[32];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, r.ptr);
}

void Args::fail(std::string message) {
    errors_.push_back({line_, std::move(message)});
}

bool Args::count(std::size_t n, std::string_view text) {
    if (size() == n) return true;
    usage(text);
    return false;
}

void Args::usage(std::string_view text) {
    fail("expected \"at T " + std::string(text) + "\"");
}

// Takes a word only when all of it is the number: 12 reads as 12, while 12x, +12 and a value too
// large for T give nothing. For the floating types from_chars also reads inf and nan, which
// finite() turns away.
template <class T>
std::optional<T> Args::number(std::size_t i) const {
    const std::string& s = (*this)[i];
    T v{};
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc{} || end != s.data() + s.size()) return std::nullopt;
    return v;
}

// The template's body is only in this file, so using a type that has no line here fails to link.
template std::optional<int> Args::number<int>(std::size_t) const;
template std::optional<float> Args::number<float>(std::size_t) const;
template std::optional<double> Args::number<double>(std::size_t) const;
template std::optional<std::int64_t> Args::number<std::int64_t>(std::size_t) const;

std::optional<double> Args::finite(std::size_t i, std::string_view what) {
    const auto v = number<double>(i);
    if (v && std::isfinite(*v)) return v;
    fail("expected " + std::string(what) + ", found " + quoted_text((*this)[i]));
    return std::nullopt;
}

std::optional<std::int64_t> Args::at_least_zero(std::size_t i, std::string_view what) {
    const auto v = number<std::int64_t>(i);
    if (v && *v >= 0) return v;
    fail("expected " + std::string(what) + " of at least 0, found \"" + (*this)[i] + "\"");
    return std::nullopt;
}

// The last '#' divides path from type, so a path may hold one itself: A#1#Button gives A#1 and
// Button.
std::optional<ComponentPath> Args::component(std::size_t i) {
    const std::string& target = (*this)[i];
    const std::size_t hash = target.rfind('#');
    if (hash == std::string::npos || hash == 0 || hash + 1 == target.size()) {
        fail("expected PATH#Type, found \"" + target + "\"");
        return std::nullopt;
    }
    return ComponentPath{target.substr(0, hash), target.substr(hash + 1)};
}

std::optional<std::pair<ComponentPath, std::string>> Args::member(std::size_t i,
                                                                  std::string_view what) {
    const std::string& target = (*this)[i];
    const std::size_t hash = target.rfind('#');
    // Searched from the '#', so dots in the path do not count, and the first one after it splits:
    // A.b#Image.color.r gives A.b, Image and color.r.
    const std::size_t dot = hash == std::string::npos ? std::string::npos : target.find('.', hash);
    if (hash == std::string::npos || hash == 0 || dot == std::string::npos || dot == hash + 1 ||
        dot + 1 == target.size()) {
        fail("expected PATH#Type." + std::string(what) + ", found \"" + target + "\"");
        return std::nullopt;
    }
    return std::pair{ComponentPath{target.substr(0, hash), target.substr(hash + 1, dot - hash - 1)},
                     target.substr(dot + 1)};
}

std::optional<scenefile::Json> Args::json(std::size_t i, std::string_view after) {
    const std::string& value = (*this)[i];
    scenefile::Diagnostics problems;
    auto parsed = scenefile::parse_json_text(value, "", problems);
    if (parsed) return parsed;
    // The parser's reason (nesting, NaN, overflow) is what the author needs.
    const std::string why =
        problems.empty() ? std::string() : ": " + problems.items().front().message;
    fail("expected a JSON value after \"" + std::string(after) + "\", found " + quoted_text(value) +
         why);
    return std::nullopt;
}

std::optional<std::pair<scenefile::Json, double>> Args::value_and_tolerance(std::size_t i) {
    const std::string& raw = (*this)[i];
    // The last blank is the divider, as the JSON may hold blanks of its own: [1, 2] 0.01 gives the
    // value [1, 2] and the tolerance 0.01.
    const std::size_t cut = raw.find_last_of(" \t");
    if (cut == std::string::npos) {
        fail("expected \"~ VALUE TOLERANCE\", found " + quoted_text(raw));
        return std::nullopt;
    }
    std::string value = raw.substr(0, cut);
    while (!value.empty() && blank(value.back()))
        value.pop_back();
    const std::string tol_text = raw.substr(cut + 1);
    double tol = 0.0;
    const auto [end, ec] = std::from_chars(tol_text.data(), tol_text.data() + tol_text.size(), tol);
    // The tolerance is checked before the value is parsed, so a line wrong in both reports the
    // tolerance.
    if (ec != std::errc{} || end != tol_text.data() + tol_text.size() || !std::isfinite(tol) ||
        tol < 0.0) {
        fail("expected a tolerance of at least 0 after the value, found " + quoted_text(tol_text));
        return std::nullopt;
    }
    scenefile::Diagnostics problems;
    auto parsed = scenefile::parse_json_text(value, "", problems);
    if (!parsed) {
        const std::string why =
            problems.empty() ? std::string() : ": " + problems.items().front().message;
        fail("expected a JSON value after \"~\", found " + quoted_text(value) + why);
        return std::nullopt;
    }
    return std::pair{std::move(*parsed), tol};
}

}  // namespace app
