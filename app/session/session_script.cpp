/*
 * Reads a session script line by line into a list of commands, and answers questions about the
 * finished list. Each line that is valid text gets a LineParser, which splits it into tokens and
 * then changes the script or adds an error; reading goes on after an error, so one pass can report
 * several. The verbs come from the alternatives of the Verb variant, which any_verb walks both to
 * parse a command and to word the messages. Validation and watches work on the parsed commands
 * afterwards, and lists of values go through the same line and token steps.
 */
#include "app/session/session_script.hpp"

#include <charconv>
#include <cmath>
#include <limits>

namespace app {

namespace {

// The whole text must be used up: "12x" stops at the x and is refused, as are empty text, a
// leading space or "+", and a value out of range. For a double, from_chars also reads "inf" and
// "nan", so callers must test for finite values themselves.
template <class T>
std::optional<T> parse_number(std::string_view s) {
    T v{};
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc{} || end != s.data() + s.size()) return std::nullopt;
    return v;
}

// Calls f.operator()<T>() for each verb type until one returns true.
template <class F, std::size_t... I>
bool any_verb(F&& f, std::index_sequence<I...>) {
    // The fold over || stops at the first true, so a callback that returns false visits every
    // verb.
    return (f.template operator()<std::variant_alternative_t<I, Verb>>() || ...);
}
template <class F>
bool any_verb(F&& f) {
    return any_verb(f, std::make_index_sequence<std::variant_size_v<Verb>>{});
}

// Inputs and expectations are two separate vocabularies: a word of one kind is not found when the
// other is asked for.
template <class T>
bool names(std::string_view word, bool expectation) {
    if ((T::phase == Phase::Check) != expectation) return false;
    for (std::string_view w : T::words)
        if (w == word) return true;
    return false;
}

std::string words_of(bool expectation) {
    std::vector<std::string_view> all;
    // Returns false throughout, so that the walk reaches every verb and not just the first.
    any_verb([&]<class T>() {
        if ((T::phase == Phase::Check) == expectation)
            for (std::string_view w : T::words)
                all.push_back(w);
        return false;
    });
    // Added by hand because "expect" is no verb of its own, yet may stand where an input verb
    // does.
    if (!expectation) all.push_back("expect");
    std::string out;
    // Three words give "a, b or c": nothing before the first, " or " before the last and ", "
    // before the others. A single word counts as the first and gets no " or ".
    for (std::size_t i = 0; i < all.size(); ++i)
        out += (i == 0 ? "" : i + 1 == all.size() ? " or " : ", ") + std::string(all[i]);
    return out;
}

// Handles a single line. What must last from one line to the next, such as the earlier commands
// and whether "end" was seen, lives in the shared ScriptParse.
class LineParser {
public:
    LineParser(std::string_view line, int number, ScriptParse& out)
        : line_(line), number_(number), out_(out) {}

    void run() {
        Tokens t =
            tokenize(line_, [](const std::vector<Token>& so_far) { return raw_tail(so_far); });
        if (!t.problem.empty()) return fail(t.problem);
        tokens_ = std::move(t.items);
        // Tested before the "end" rule, so lines without tokens may still follow "end".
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
    // Does no range check; callers make sure of the token count first.
    const std::string& word(std::size_t i) const { return tokens_[i].text; }
    void fail(std::string message) { out_.errors.push_back({number_, std::move(message)}); }

    // Where the verb's word is: "at T VERB" or "at frame N VERB".
    static std::size_t verb_index(const std::vector<Token>& t) {
        // In "at 1.5 click P" the verb is token 2. In "at frame 10 click P" the tokens before it
        // are "at", "frame" and "10", so it is token 3.
        return t.size() > 1 && t[1].text == "frame" && !t[1].quoted ? 3 : 2;
    }

    // The rest of the line is one JSON value after "==" or "~", or after
    // as many arguments as the verb says.
    static bool raw_tail(const std::vector<Token>& t) {
        // The empty test also guards the call to back() below.
        if (t.empty() || t[0].text != "at") return false;
        const Token& last = t.back();
        // A quoted "==" is an ordinary argument and does not start a value.
        if (!last.quoted && (last.text == "==" || last.text == "~")) return true;
        std::size_t v = verb_index(t);
        if (t.size() <= v) return false;
        bool expectation = t[v].text == "expect";
        if (expectation) {
            if (t.size() <= v + 1) return false;
            ++v;
        }
        const std::string& verb = t[v].text;
        // Stays negative when no verb matches, and then the line has no raw tail.
        int after = -1;
        any_verb([&]<class T>() {
            if (!names<T>(verb, expectation)) return false;
            after = T::raw_tail;
            return true;
        });
        // The match is exact, so it holds only at the point where the value begins. For a verb
        // whose raw_tail is 1, "at 2 VERB P" has four tokens, and 4 == 2 + 1 + 1.
        return after >= 0 && t.size() == v + 1 + static_cast<std::size_t>(after);
    }

    // `n` counts the head word too: "fps N" is 2.
    bool arity(std::size_t n, std::string_view usage) {
        if (tokens_.size() == n) return true;
        fail("expected \"" + std::string(usage) + "\"");
        return false;
    }

    bool before_timed(std::string_view what) {
        if (out_.script.commands.empty()) return true;
        fail("\"" + std::string(what) + "\" must come before the first \"at\"");
        return false;
    }

    void setting_fps() {
        if (!arity(2, "fps N") || !before_timed("fps")) return;
        // Only an accepted value is stored, so a second "fps" after a refused one is not reported
        // as given twice.
        if (out_.script.fps) return fail("\"fps\" is given twice");
        std::string problem;
        const auto fps = parse_fps(word(1), problem);
        if (!fps) return fail(std::move(problem));
        out_.script.fps = *fps;
    }

    void setting_seed() {
        if (!arity(2, "seed N") || !before_timed("seed")) return;
        if (out_.script.seed) return fail("\"seed\" is given twice");
        std::string problem;
        const auto seed = parse_seed(word(1), problem);
        if (!seed) return fail(std::move(problem));
        out_.script.seed = *seed;
    }

    // Looks back past commands due by frame, because times and frames are each kept in order on
    // their own. The result is 0 when no command has a time yet.
    double previous_time() const {
        for (auto it = out_.script.commands.rbegin(); it != out_.script.commands.rend(); ++it)
            if (!it->due.by_frame) return it->due.time;
        return 0.0;
    }

    std::optional<double> time_at(std::size_t i) {
        auto t = parse_number<double>(word(i));
        // The finite test is needed because the number parser lets "nan" through, and NaN would
        // pass both range comparisons.
        if (!t || !std::isfinite(*t) || *t < 0.0 || *t > kMaxScriptTime) {
            fail("expected a time in seconds from 0 to " +
                 std::to_string(static_cast<int>(kMaxScriptTime)) + ", found \"" + word(i) + "\"");
            return std::nullopt;
        }
        const double previous = previous_time();
        // Equal times are fine: after "at 2", another "at 2" is accepted and "at 1.5" is refused.
        // The player's queues depend on this order, as they look only at the next entry.
        if (*t < previous) {
            fail("times must not go backwards: " + word(i) + " comes after " +
                 number_text(previous));
            return std::nullopt;
        }
        return t;
    }

    // The frame counterpart of time_at: it compares with the latest command due by frame and
    // ignores timed ones. A negative number already fails to parse, as the type is unsigned.
    std::optional<std::uint64_t> frame_at(std::size_t i) {
        auto n = parse_number<std::uint64_t>(word(i));
        if (!n || *n > kMaxScriptFrame) {
            fail("expected a frame number from 0 to " + std::to_string(kMaxScriptFrame) +
                 ", found \"" + word(i) + "\"");
            return std::nullopt;
        }
        std::uint64_t previous = 0;
        for (auto it = out_.script.commands.rbegin(); it != out_.script.commands.rend(); ++it) {
            if (it->due.by_frame) {
                previous = it->due.frame;
                break;
            }
        }
        if (*n < previous) {
            fail("frames must not go backwards: " + word(i) + " comes after " +
                 std::to_string(previous));
            return std::nullopt;
        }
        return n;
    }

    void end() {
        if (!arity(2, "end T")) return;
        // Goes through time_at, so the end cannot lie before the last timed command. A refused
        // time leaves `end` unset, and the lines after it are still read.
        if (auto t = time_at(1)) {
            out_.script.end = *t;
            out_.script.end_line = number_;
        }
    }

    void timed() {
        const bool by_frame = tokens_.size() > 1 && word(1) == "frame";
        const std::size_t v = by_frame ? 3 : 2;
        if (tokens_.size() < v + 1)
            return fail(by_frame ? "expected \"at frame N COMMAND ...\""
                                 : "expected \"at T COMMAND ...\"");
        // Built locally and appended at the very end, so a line that fails on the way leaves no
        // half-made command in the script.
        ScriptCommand c;
        c.line = number_;
        c.due.by_frame = by_frame;
        if (by_frame) {
            auto n = frame_at(2);
            if (!n) return;
            c.due.frame = *n;
        } else {
            auto t = time_at(1);
            if (!t) return;
            c.due.time = *t;
        }
        // `w` is the verb's own word: the same as `v` for an input, one further after "expect".
        std::size_t w = v;
        const bool expectation = word(v) == "expect";
        if (expectation) {
            if (tokens_.size() < v + 2)
                return fail("expected \"at T expect " + expectation_words() + " ...\"");
            ++w;
        }
        const std::string& verb = word(w);
        std::optional<Verb> parsed;
        // `known` says that a verb has this name, `parsed` that its arguments were read as well.
        // Returning true after a failed parse stops the search and avoids a wrong "unknown word"
        // message.
        const bool known = any_verb([&]<class T>() {
            if (!names<T>(verb, expectation)) return false;
            Args args(tokens_, w + 1, verb, number_, out_.errors);
            if (auto p = T::parse(args)) parsed = std::move(*p);
            return true;
        });
        if (!known) {
            return fail("expected " + (expectation ? expectation_words() : input_words()) +
                        ", found \"" + verb + "\"");
        }
        // No message is added here, as Args was given the error list to report into.
        if (!parsed) return;
        // The player stages clock commands only from frame 1 on. Both forms of the due moment need
        // the test: frame 0, and time 0, which falls in frame 0.
        if (std::holds_alternative<FrameTime>(*parsed) &&
            (by_frame ? c.due.frame == 0 : c.due.time <= 0.0))
            return fail("frame 0 has no frame time: \"frametime\" is due in frame 1 or later");
        c.verb = std::move(*parsed);
        out_.script.commands.push_back(std::move(c));
    }

    std::string_view line_;
    int number_;
    ScriptParse& out_;
    std::vector<Token> tokens_;
};

// Reads each line of `text` with `line(text, number)`, refusing bytes that
// are not text first.
template <class F>
void for_each_line(std::string_view text, std::vector<ScriptError>& errors, F&& line) {
    // Counts refused lines too, so the numbers in later messages still match the text.
    int number = 0;
    std::size_t start = 0;
    // The comparison includes the end, so text that ends in a newline yields one more, empty line,
    // and empty text yields one empty line.
    while (start <= text.size()) {
        const std::size_t newline = text.find('\n', start);
        const std::string_view l = text.substr(
            start, newline == std::string_view::npos ? std::string_view::npos : newline - start);
        ++number;
        if (scenefile::find_invalid_utf8(l) != std::string_view::npos) {
            errors.push_back({number, "expected UTF-8 text, found an invalid byte sequence"});
        } else if (l.find('\0') != std::string_view::npos) {
            errors.push_back({number, "expected text, found a NUL byte"});
        } else {
            line(l, number);
        }
        if (newline == std::string_view::npos) break;
        start = newline + 1;
    }
}

}  // namespace

// `problem` is written only on failure. Both ends of the range are accepted.
std::optional<int> parse_fps(std::string_view text, std::string& problem) {
    const auto fps = parse_number<int>(text);
    if (fps && *fps >= 1 && *fps <= kMaxScriptFps) return fps;
    problem = "expected a whole number of frames per second from 1 to " +
              std::to_string(kMaxScriptFps) + ", found " + quoted_text(text);
    return std::nullopt;
}

// Any value that fits 64 unsigned bits will do, so only text that is not a number, is negative or
// is too large is refused.
std::optional<std::uint64_t> parse_seed(std::string_view text, std::string& problem) {
    const auto seed = parse_number<std::uint64_t>(text);
    if (seed) return seed;
    problem = "expected a whole number seed from 0 to " +
              std::to_string(std::numeric_limits<std::uint64_t>::max()) + ", found " +
              quoted_text(text);
    return std::nullopt;
}

std::string input_words() {
    return words_of(false);
}

std::string expectation_words() {
    return words_of(true);
}

// An explicit end wins. Otherwise the last command with a time gives the answer, and it is the
// latest one because times never go backwards in a parsed script.
double SessionScript::last_time() const {
    if (end) return *end;
    for (auto it = commands.rbegin(); it != commands.rend(); ++it)
        if (!it->due.by_frame) return it->due.time;
    return 0.0;
}

// Does not look at `end`: a command due by frame can keep a run going beyond the end time.
std::uint64_t SessionScript::last_frame() const {
    for (auto it = commands.rbegin(); it != commands.rend(); ++it)
        if (it->due.by_frame) return it->due.frame;
    return 0;
}

int SessionScript::last_line() const {
    if (end) return end_line;
    return commands.empty() ? 0 : commands.back().line;
}

// The line splitter and the parsers add to the same error list, so errors come out in line order.
ScriptParse parse_session_script(std::string_view text) {
    ScriptParse out;
    for_each_line(text, out.errors,
                  [&](std::string_view line, int number) { LineParser(line, number, out).run(); });
    return out;
}

std::string describe(const ScriptCommand& c) {
    return std::visit([](const auto& v) { return v.describe(); }, c.verb);
}

Phase phase_of(const ScriptCommand& c) {
    return std::visit([](const auto& v) { return std::decay_t<decltype(v)>::phase; }, c.verb);
}

bool is_expectation(const ScriptCommand& c) {
    return phase_of(c) == Phase::Check;
}

std::vector<ScriptError> validate_script(const SessionScript& script,
                                         const host::TypeRegistry& registry,
                                         const std::vector<std::string>* targets) {
    std::vector<ScriptError> errors;
    Validation v(registry, targets, errors);
    for (const ScriptCommand& c : script.commands) {
        // Set before the verb is visited, so that its failures carry this command's line.
        v.set_line(c.line);
        std::visit(
            [&](const auto& verb) {
                // Verbs without a validate member are passed over at compile time.
                if constexpr (requires { verb.validate(v); }) verb.validate(v);
            },
            c.verb);
    }
    return errors;
}

// Lets each verb that has a watch member register what it needs counted. The player calls this
// once, ahead of the run.
void watch(const SessionScript& script, Watches& watches) {
    for (const ScriptCommand& c : script.commands) {
        std::visit(
            [&](const auto& verb) {
                if constexpr (requires { verb.watch(watches); }) verb.watch(watches);
            },
            c.verb);
    }
}

ValueList parse_value_list(std::string_view text) {
    ValueList out;
    for_each_line(text, out.errors, [&](std::string_view line, int number) {
        // No token here starts a raw JSON tail, so the whole line is split into ordinary tokens.
        Tokens t = tokenize(line, [](const std::vector<Token>&) { return false; });
        if (!t.problem.empty()) return out.errors.push_back({number, t.problem});
        if (t.items.empty()) return;
        // A copy, not a reference: the tokens are moved into `args` below while the word is still
        // in use.
        const std::string word = t.items[0].text;
        if (!is_subject_word(word)) {
            return out.errors.push_back(
                {number, "expected " + subject_words() + ", found \"" + word + "\""});
        }
        Args args(std::move(t.items), 1, word, number, out.errors);
        // Remembered so that a line whose subject was already reported does not get a second
        // message about its length.
        const std::size_t before = out.errors.size();
        auto s = parse_subject(word, args, 0);
        if (!s) return;
        if (args.size() != subject_arity(*s)) {
            if (out.errors.size() == before)
                out.errors.push_back(
                    {number, "expected \"" + describe(*s) + "\" alone on its line"});
            return;
        }
        out.subjects.push_back(std::move(*s));
    });
    return out;
}

}  // namespace app
