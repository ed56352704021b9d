/*
 * Reads a frame range by splitting at the first ".." and parsing each side as a whole unsigned
 * number. A refusal returns nothing and puts the expected form and the given text in the problem
 * string.
 */
#include "app/cli/frame_selection.hpp"

#include <charconv>

namespace app {

namespace {

std::optional<std::uint64_t> frame_number(std::string_view text) {
    std::uint64_t n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    // Overflow, a minus sign and trailing characters are all refused here.
    if (ec != std::errc{} || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return n;
}

}  // namespace

std::optional<FrameSelection> parse_frame_range(std::string_view text, std::string& problem) {
    const std::size_t dots = text.find("..");
    FrameSelection s;
    const auto first =
        dots == std::string_view::npos ? std::nullopt : frame_number(text.substr(0, dots));
    const std::string_view rest = dots == std::string_view::npos ? "" : text.substr(dots + 2);
    if (first) s.first = *first;
    if (first && !rest.empty()) s.last = frame_number(rest);
    // An unset last has two causes, told apart by the rest: "10.." is open-ended, while "10..x" is
    // refused.
    if (!first || (!rest.empty() && !s.last)) {
        problem = "expected frames A..B (whole frame numbers, B may be left out), found \"" +
                  std::string(text) + "\"";
        return std::nullopt;
    }
    // Equal ends pass, so "5..5" selects one frame.
    if (s.last && *s.last < s.first) {
        problem =
            "expected the last frame at or after the first, found \"" + std::string(text) + "\"";
        return std::nullopt;
    }
    return s;
}

}  // namespace app
