#pragma once
// Typed reads of authored JSON values. Every read that fails adds one
// diagnostic ("expected …, found …") and returns nothing, so callers go on
// to report the next problem.

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scenefile/diagnostics.hpp"
#include "scenefile/json_path.hpp"
#include "scenefile/json_text.hpp"

namespace scenefile {

// "the number 2.5", "a string \"abc\"", "an array of 3 values", …
std::string describe_json(JsonView j);

class JsonReader {
public:
    JsonReader(std::string file, Diagnostics& diags) : file_(std::move(file)), diags_(&diags) {}

    const std::string& file() const { return file_; }
    void set_file(std::string file) { file_ = std::move(file); }
    // Fills in what a diagnostic says beyond file and pointer (the object
    // being read, the prefab instances that led to it), when one is added.
    void set_annotation(std::function<void(Diagnostic&)> annotate) {
        annotate_ = std::move(annotate);
    }
    Diagnostics& diagnostics() const { return *diags_; }
    void error(const JsonPath& pointer, std::string message) const;
    void warning(const JsonPath& pointer, std::string message) const;
    // "expected <what>, found <describe(j)>"
    void mismatch(JsonView j, const JsonPath& pointer, std::string_view what) const;

    std::optional<bool> boolean(JsonView j, const JsonPath& pointer) const;
    std::optional<std::int32_t> int32(JsonView j, const JsonPath& pointer) const;
    std::optional<float> number(JsonView j, const JsonPath& pointer) const;
    std::optional<std::string> string(JsonView j, const JsonPath& pointer) const;
    // N finite floats; `what` names the shape ("a colour [r,g,b,a]").
    template <std::size_t N>
    std::optional<std::array<float, N>> floats(JsonView j, const JsonPath& pointer,
                                               std::string_view what) const {
        std::array<float, N> out{};
        if (!read_floats(j, pointer, what, out.data(), N)) return std::nullopt;
        return out;
    }

    bool is_object(JsonView j, const JsonPath& pointer, std::string_view what) const;
    bool is_array(JsonView j, const JsonPath& pointer, std::string_view what) const;
    // Reports every key of the object `j` that is not in `allowed`, with a
    // suggestion; returns false if there was any. A string "$schema" at a
    // file's top (`pointer` the root) is always allowed, for editors.
    bool known_keys(JsonView j, const JsonPath& pointer, std::string_view context,
                    std::initializer_list<std::string_view> allowed) const;

private:
    bool read_floats(JsonView j, const JsonPath& pointer, std::string_view what, float* out,
                     std::size_t n) const;

    void report(const JsonPath& pointer, std::string message, Severity severity) const;

    std::string file_;
    Diagnostics* diags_;
    std::function<void(Diagnostic&)> annotate_;
};

}  // namespace scenefile
