#pragma once
// The words of one script line, and the typed reads every verb's parser
// shares. A read that fails records one "expected …, found …" error for
// the line and returns nothing.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scenefile/json_text.hpp"

namespace app {

struct ScriptError {
    int line = 0;
    std::string message;
};

struct Token {
    std::string text;
    bool quoted = false;
};

struct Tokens {
    std::vector<Token> items;
    std::string problem;
};

// Splits on blanks. A token starting with '"' runs to the closing quote
// (escapes \" and \\); a token starting with '#' begins a comment. When
// `raw_tail(items so far)` says so, the rest of the line up to a comment
// (a '#' after a blank, outside strings) is one raw token: a JSON value.
Tokens tokenize(std::string_view line,
                const std::function<bool(const std::vector<Token>&)>& raw_tail);

// "A/B#Type": an object path and a component type.
struct ComponentPath {
    std::string path, type;
    std::string describe() const { return path + "#" + type; }
};

// Authored text quoted in a message, cut so a huge token cannot make a huge line.
std::string quoted_text(std::string_view text);
// A string as a JSON string ("a \"b\""), for descriptions.
std::string json_string(const std::string& s);
// A JSON value on one line.
std::string dump(const scenefile::Json& j);
// The shortest decimal that reads back as `v`.
std::string number_text(double v);

// The arguments after a verb's word: args[0] is the first word after it.
class Args {
public:
    Args(std::vector<Token> tokens, std::size_t first, std::string_view word, int line,
         std::vector<ScriptError>& errors)
        : tokens_(std::move(tokens)), first_(first), word_(word), line_(line), errors_(errors) {}

    // The verb's word ("click", "active").
    std::string_view word() const { return word_; }
    std::size_t size() const { return tokens_.size() - first_; }
    const std::string& operator[](std::size_t i) const { return tokens_[first_ + i].text; }
    bool quoted(std::size_t i) const { return tokens_[first_ + i].quoted; }

    void fail(std::string message);
    // Exactly `n` arguments, else `expected "at T <usage>"`.
    bool count(std::size_t n, std::string_view usage);
    void usage(std::string_view usage);

    template <class T>
    std::optional<T> number(std::size_t i) const;
    std::optional<double> finite(std::size_t i, std::string_view what);
    std::optional<std::int64_t> at_least_zero(std::size_t i, std::string_view what);
    // "PATH#Type".
    std::optional<ComponentPath> component(std::size_t i);
    // "PATH#Type.name" (field or operation).
    std::optional<std::pair<ComponentPath, std::string>> member(std::size_t i,
                                                                std::string_view what);
    // A JSON value with the content files' limits (nesting, UTF-8).
    std::optional<scenefile::Json> json(std::size_t i, std::string_view after);
    // A raw "VALUE TOL" token after "~".
    std::optional<std::pair<scenefile::Json, double>> value_and_tolerance(std::size_t i);

private:
    std::vector<Token> tokens_;
    std::size_t first_;
    std::string_view word_;
    int line_;
    std::vector<ScriptError>& errors_;
};

}  // namespace app
