#pragma once
// Flag readers the subcommands share, so the same flag reads alike in each.

#include <CLI/CLI.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace render {
struct SafeInsets;
}

namespace app {

// The check of a path flag: a message for an empty path, else empty.
std::string refuse_empty_path(const std::string& path);

// "720x1280" → 720, 1280; false with `problem` set (1..8192 each way).
bool parse_size(std::string_view text, int& width, int& height, std::string& problem);

// `--size WxH` (or `flag`) into `width` and `height`; `description` names the default.
void add_size_flag(CLI::App& command, int& width, int& height, const std::string& description,
                   const std::string& flag = "--size");

// "72,0,48,0" → insets top 72, right 0, bottom 48, left 0 (pixels of the
// picture, each from 0 to 8192); false with `problem` set.
bool parse_safe_area(std::string_view text, render::SafeInsets& insets, std::string& problem);
// Why the insets leave nothing of a width × height picture, or "".
std::string safe_area_problem(const render::SafeInsets& insets, int width, int height);

// `--safe-area TOP,RIGHT,BOTTOM,LEFT` into `insets`.
void add_safe_area_flag(CLI::App& command, render::SafeInsets& insets);

// A flag read by the session script's own rules, so both accept the same
// numbers; a refusal is a usage error naming the flag.
template <class T>
T flag_value(const std::string& flag, const std::string& text,
             std::optional<T> (*parse)(std::string_view, std::string&)) {
    std::string problem;
    const std::optional<T> value = parse(text, problem);
    if (!value) throw CLI::ValidationError(flag, problem);
    return *value;
}

}  // namespace app
