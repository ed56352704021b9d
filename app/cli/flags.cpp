#include "app/cli/flags.hpp"

#include <charconv>

namespace app {

std::string refuse_empty_path(const std::string& path) {
    return path.empty() ? "expected a file path, found an empty one" : "";
}

bool parse_size(std::string_view text, int& width, int& height, std::string& problem) {
    const auto x = text.find('x');
    auto number = [](std::string_view s, int& v) {
        const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
        return r.ec == std::errc{} && r.ptr == s.data() + s.size() && v >= 1 && v <= 8192;
    };
    if (x == std::string_view::npos || !number(text.substr(0, x), width) ||
        !number(text.substr(x + 1), height)) {
        problem =
            "expected WIDTHxHEIGHT with each from 1 to 8192, found \"" + std::string(text) + "\"";
        return false;
    }
    return true;
}

void add_size_flag(CLI::App& command, int& width, int& height, const std::string& description) {
    command
        .add_option_function<std::string>(
            "--size",
            [&width, &height](const std::string& s) {
                std::string problem;
                if (!parse_size(s, width, height, problem))
                    throw CLI::ValidationError("--size", problem);
            },
            description)
        ->type_name("WxH");
}

}  // namespace app
