/*
 * Turns the text of size and safe-area flags into numbers, accepting a value only when all of its
 * text parses and lies in range. The parsers report a refusal through a problem string, and the
 * option callbacks rethrow it as a CLI11 validation error that names the flag. Whether insets fit
 * a picture is a separate check, since parsing them does not involve the picture size.
 */
#include "app/cli/flags.hpp"

#include <fmt/format.h>

#include <array>
#include <charconv>
#include <cmath>

#include "render/ui_layout.hpp"

namespace app {

std::string refuse_empty_path(const std::string& path) {
    return path.empty() ? "expected a file path, found an empty one" : "";
}

bool parse_size(std::string_view text, int& width, int& height, std::string& problem) {
    const auto x = text.find('x');
    // The number must use up its whole piece: "720x1280x2" splits at the first x, and "1280x2" is
    // refused because reading stops before its end.
    auto number = [](std::string_view s, int& v) {
        const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
        return r.ec == std::errc{} && r.ptr == s.data() + s.size() && v >= 1 && v <= 8192;
    };
    // The missing x is tested first: npos + 1 wraps to 0, so "720" would otherwise pass as both
    // width and height.
    if (x == std::string_view::npos || !number(text.substr(0, x), width) ||
        !number(text.substr(x + 1), height)) {
        problem =
            "expected WIDTHxHEIGHT with each from 1 to 8192, found \"" + std::string(text) + "\"";
        return false;
    }
    return true;
}

void add_size_flag(CLI::App& command, int& width, int& height, const std::string& description,
                   const std::string& flag) {
    // The callback runs during parsing, after this function has returned, so it copies the flag
    // name but refers to width and height, which must outlive the parse.
    command
        .add_option_function<std::string>(
            flag,
            [&width, &height, flag](const std::string& s) {
                std::string problem;
                if (!parse_size(s, width, height, problem))
                    throw CLI::ValidationError(flag, problem);
            },
            description)
        ->type_name("WxH");
}

bool parse_safe_area(std::string_view text, render::SafeInsets& insets, std::string& problem) {
    std::array<float, 4> edges{};  // top, right, bottom, left
    std::string_view rest = text;
    bool ok = true;
    for (std::size_t i = 0; i < edges.size() && ok; ++i) {
        const std::size_t comma = rest.find(',');
        const std::string_view number = rest.substr(0, comma);
        const auto r = std::from_chars(number.data(), number.data() + number.size(), edges[i]);
        // A comma must be absent exactly at the fourth edge: "1,2,3" fails at the third number,
        // "1,2,3,4,5" at the fourth.
        ok = r.ec == std::errc{} && r.ptr == number.data() + number.size() &&
             std::isfinite(edges[i]) && edges[i] >= 0.0f && edges[i] <= 8192.0f &&
             (comma == std::string_view::npos) == (i + 1 == edges.size());
        rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
    }
    if (!ok) {
        problem = "expected TOP,RIGHT,BOTTOM,LEFT in pixels, each from 0 to 8192, found \"" +
                  std::string(text) + "\"";
        return false;
    }
    // Assigned only once all four edges have passed, so a refused text leaves the caller's insets
    // as they were.
    insets = {.left = edges[3], .top = edges[0], .right = edges[1], .bottom = edges[2]};
    return true;
}

std::string safe_area_problem(const render::SafeInsets& insets, int width, int height) {
    // Strictly less, so at least some picture remains: 320 + 320 on a height of 640 is refused.
    if (insets.top + insets.bottom < static_cast<float>(height) &&
        insets.left + insets.right < static_cast<float>(width))
        return "";
    return fmt::format(
        "expected insets that leave part of the {}x{} picture, found {:g},{:g},{:g},{:g}", width,
        height, insets.top, insets.right, insets.bottom, insets.left);
}

void add_safe_area_flag(CLI::App& command, render::SafeInsets& insets) {
    command
        .add_option_function<std::string>(
            "--safe-area",
            [&insets](const std::string& s) {
                std::string problem;
                if (!parse_safe_area(s, insets, problem))
                    throw CLI::ValidationError("--safe-area", problem);
            },
            "Screen edges the phone keeps for itself, in pixels of the picture (default none): "
            "UI marked safeArea keeps clear of them")
        ->type_name("TOP,RIGHT,BOTTOM,LEFT");
}

}  // namespace app
