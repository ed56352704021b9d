#pragma once
// Typed reads of authored JSON values. Every read that fails adds one
// diagnostic ("expected …, found …") and returns nothing, so callers go on
// to report the next problem.

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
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
    // The same, as a view into the document, for what is only looked at.
    std::optional<std::string_view> text(JsonView j, const JsonPath& pointer) const;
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
                    std::initializer_list<std::string_view> allowed) const {
        return known_keys(j, pointer, context, std::span(allowed.begin(), allowed.size()));
    }
    bool known_keys(JsonView j, const JsonPath& pointer, std::string_view context,
                    std::span<const std::string_view> allowed) const;
    // The same, for the object whose members `keys` were `picked` (by
    // `j.pick(keys)`): when they are all its members, there is nothing to say.
    template <std::size_t N>
    bool known_keys(JsonView j, const JsonPath& pointer, std::string_view context,
                    const std::array<std::string_view, N>& keys,
                    const std::array<JsonView, N>& picked) const {
        std::size_t written = 0;
        for (const JsonView& v : picked)
            written += v.present() ? std::size_t{1} : std::size_t{0};
        return written == j.size() || known_keys(j, pointer, context, std::span(keys));
    }
    // The members `keys` of the object `j`, each absent when not written,
    // with any other key reported.
    template <std::size_t N>
    std::array<JsonView, N> pick_known(JsonView j, const JsonPath& pointer,
                                       std::string_view context,
                                       const std::array<std::string_view, N>& keys) const {
        const std::array<JsonView, N> picked = j.pick(keys);
        known_keys(j, pointer, context, keys, picked);
        return picked;
    }

private:
    bool read_floats(JsonView j, const JsonPath& pointer, std::string_view what, float* out,
                     std::size_t n) const;

    void report(const JsonPath& pointer, std::string message, Severity severity) const;

    std::string file_;
    Diagnostics* diags_;
    std::function<void(Diagnostic&)> annotate_;
};

}  // namespace scenefile
