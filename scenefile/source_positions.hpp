#pragma once
// Line and column of diagnostics, as compilers print them:
//   scenes/main.json:412:17: error: Canvas/PanelSettings/Close: /objects/3/components/1/type: ...
//
// A JSON pointer is found in the file's text only when a report is printed,
// so loading pays nothing for it. The position is that of the member's key
// when the pointer names an object member, of the value for an array element
// or the whole document. Lines and columns start at 1; a column counts
// characters (Unicode code points), so a tab or a Cyrillic letter is one.

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "scenefile/diagnostics.hpp"

namespace scenefile {

struct TextPosition {
    std::size_t line = 1;
    std::size_t column = 1;
};

// The text of each file by its name in diagnostics; a file without text
// (an image, a file that could not be read) is reported without position.
using SourceTexts = std::map<std::string, std::string_view, std::less<>>;

// Byte offsets, in valid JSON `text`, of each of `pointers` that exists.
// A pointer that does not exist (a missing member) is left out.
std::unordered_map<std::string, std::size_t> locate_pointers(
    std::string_view text, const std::unordered_set<std::string>& pointers);

TextPosition position_of(std::string_view text, std::size_t offset);

// Every diagnostic, with positions where the text shows them, each followed
// by a note per prefab instance that led to it (innermost first).
std::string format_report(const Diagnostics& diags, const SourceTexts& texts);

}  // namespace scenefile
